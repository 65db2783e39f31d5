// FlightGear as the panel's source over loopback, with a test sender playing
// recorded lines and a test property server: the tokens follow the lines,
// bad lines are counted and skipped, a silent link shows as lost and
// recovers, clicks reach the property server through the simulated
// aircraft's answer, and the client reconnects when the simulator restarts.
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/aircraft/keys.h"
#include "host/aircraft/registry.h"
#include "host/aircraft/tokens.h"
#include "host/flightgear/flightgear_source.h"
#include "loopback.h"

namespace panel::testing {
namespace {

using namespace flightgear;

// A recorded line of the shipped protocol, with the values put in by property.
class RecordedLine {
 public:
  // Keeps a reference to the mapping, which must outlive the line. Each field first gets a zero in
  // the form of its type, and then the radios, the altimeter, the gear and the like get the
  // starting values that the tests below reckon from.
  explicit RecordedLine(const Mapping& m) : mapping_(m), fields_(m.fields.size()) {
    for (size_t i = 0; i < fields_.size(); ++i)
      fields_[i] = m.field_types[i] == FieldType::String ? "" : m.field_types[i] == FieldType::Float ? "0.000000" : "0";
    set("/sim/time/utc/day-seconds", "45000.000000");
    set("/instrumentation/comm[0]/frequencies/selected-mhz", "118.500000");
    set("/instrumentation/nav[0]/frequencies/selected-mhz", "110.300000");
    set("/instrumentation/nav[1]/frequencies/selected-mhz", "113.800000");
    set("/instrumentation/adf[0]/frequencies/selected-khz", "344.000000");
    set("/instrumentation/transponder/id-code", "1200");
    set("/instrumentation/altimeter/setting-inhg", "29.920000");
    set("/controls/gear/gear-down", "1");
    set("/systems/electrical/volts", "24.000000");
  }
  // Returns the line itself so that calls can be chained. A property the mapping lacks changes
  // nothing and is not reported.
  RecordedLine& set(const std::string& property, const std::string& value) {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (mapping_.fields[i] == property) fields_[i] = value;
    return *this;
  }
  // Builds the text anew on each call, so a line can be changed and sent again. The closing
  // newline is part of it; a test that adds a field has to cut it off first.
  std::string text() const {
    std::string line = mapping_.signature;
    for (size_t i = 0; i < fields_.size(); ++i) line += "\t" + fields_[i];
    return line + "\n";
  }

 private:
  // A copy of a line refers to the same mapping but has its own fields, which is why tests can
  // alter a copy freely.
  const Mapping& mapping_;
  std::vector<std::string> fields_;
};

class FlightGearLink : public ::testing::Test {
 protected:
  // The order follows what each part needs: the source takes the server's port, the sender takes
  // the port the source bound, and the line takes the source's mapping.
  void SetUp() override {
    FlightGearOptions o{.mapping_path = PANEL_SHIPPED_DIR "/flightgear/mapping.toml", .address = "127.0.0.1", .udp_port = -1,
                        .telnet_port = server.port(), .clock = [this] { return now_s; }};
    source = std::make_unique<FlightGearSource>(o);
    sender = std::make_unique<LineSender>(source->udp_port());
    source->reset(state);
    line = std::make_unique<RecordedLine>(source->mapping());
  }
  // Steps the source until `done`, bounded; the clock moves 10 ms a step.
  bool step_until(const std::function<bool()>& done) {
    return pump_until(
        [&] {
          // The server runs in the same thread as the source, so without this call it would
          // neither accept the connection nor answer.
          server.pump();
          now_s += 0.01;
          source->advance(state, 0.01);
        },
        done);
  }
  // True means the packet was read, not that its line was good: bad lines raise the packet count
  // too, and the tests for them rely on that.
  bool deliver(const std::string& packet) {
    const uint64_t before = source->packets();
    sender->send(packet);
    return step_until([&] { return source->packets() > before; });
  }
  double get(uint32_t token) const { return state.variables.number(token); }
  static bool has_line(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string status_text() const {
    std::string all;
    for (const std::string& l : source->link_status()) all += l + "\n";
    return all;
  }

  // The source reads its time through a function that returns this number, so a test can jump over
  // seconds without waiting.
  double now_s = 100;
  TestPropertyServer server;
  std::unique_ptr<FlightGearSource> source;
  std::unique_ptr<LineSender> sender;
  // Declared after the source and so destroyed before it, as it refers to the source's mapping.
  std::unique_ptr<RecordedLine> line;
  HostState state;
};

TEST_F(FlightGearLink, TheTokensFollowTheLines) {
  EXPECT_TRUE(source->link_lost()) << "no line yet";
  line->set("/instrumentation/airspeed-indicator/indicated-speed-kt", "123.500000")
      .set("/instrumentation/altimeter/indicated-altitude-ft", "4500.000000")
      .set("/instrumentation/vertical-speed-indicator/indicated-speed-fpm", "800.000000");
  ASSERT_TRUE(deliver(line->text()));
  EXPECT_FALSE(source->link_lost());
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 123.5);
  EXPECT_DOUBLE_EQ(get(token::Altitude), 4500);
  // The 800 in the line arrives as 1000, so this value is converted on the way and not just
  // copied.
  EXPECT_DOUBLE_EQ(get(token::VerticalSpeed), 1000);
  // 45000 seconds of the day divided by 3600 are 12.5 hours.
  EXPECT_NEAR(get(token::Hour), 12.5, 1e-9);
  // The raw value holds one decimal digit in each four bits. For 118.50 the leading 1 is left out,
  // which leaves 1850, and the transponder's 1200 is packed the same way.
  EXPECT_EQ(state.variables.raw(token::ComFrequency), 0x1850u);
  EXPECT_EQ(state.variables.raw(token::TransponderCode), 0x1200u);
  EXPECT_EQ(source->origin(token::Airspeed), "/instrumentation/airspeed-indicator/indicated-speed-kt");
  // The next line moves them again.
  line->set("/instrumentation/airspeed-indicator/indicated-speed-kt", "125.000000");
  ASSERT_TRUE(deliver(line->text()));
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 125);
}

TEST_F(FlightGearLink, BadLinesAreCountedAndChangeNothing) {
  line->set("/instrumentation/airspeed-indicator/indicated-speed-kt", "150.000000");
  ASSERT_TRUE(deliver(line->text()));
  const std::string& sig = source->mapping().signature;
  // The first line has too few fields. The second is the good line without its newline plus one
  // field more. The third has no signature either, but its bytes make it garbled before the
  // signature counts.
  const std::string bad[] = {sig + "\t1\t2\t3\n", line->text().substr(0, line->text().size() - 1) + "\t9\n",
                             "\x01\x02garbage\xff\n"};
  for (const std::string& packet : bad) ASSERT_TRUE(deliver(packet));
  // The airspeed is changed in a copy, so the fixture's line keeps its 150.
  RecordedLine far = *line;
  far.set("/instrumentation/airspeed-indicator/indicated-speed-kt", "99999.000000");
  ASSERT_TRUE(deliver(far.text()));
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 150);
  EXPECT_EQ(source->counts().good, 1u);
  EXPECT_EQ(source->counts().short_lines, 1u);
  EXPECT_EQ(source->counts().long_lines, 1u);
  EXPECT_EQ(source->counts().garbled, 1u);
  EXPECT_EQ(source->counts().out_of_range, 1u);
  // One short, one long, one garbled and one out of range make the four.
  EXPECT_TRUE(has_line(source->link_status(), "4 bad")) << status_text();
}

// Lines from a protocol file written from another mapping, with as many
// fields as this one's: refused whole, counted, and told in one line that
// says which file to write again.
TEST_F(FlightGearLink, LinesFromAnotherMappingAreRefusedAndToldWithWhatToRegenerate) {
  line->set("/instrumentation/airspeed-indicator/indicated-speed-kt", "150.000000");
  ASSERT_TRUE(deliver(line->text()));
  // Empties the notices so far, so that the one counted below can only be about the foreign line.
  source->take_notices();
  std::string other = line->text();
  other.replace(0, source->mapping().signature.size(), "m0badc0de");
  RecordedLine changed = *line;
  // The foreign line carries another airspeed than the gauge shows. With the same 150 a line
  // wrongly accepted would go unseen.
  changed.set("/instrumentation/airspeed-indicator/indicated-speed-kt", "80.000000");
  std::string other_changed = changed.text();
  other_changed.replace(0, source->mapping().signature.size(), "m0badc0de");
  ASSERT_TRUE(deliver(other_changed));
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 150) << "a line from another mapping changed a gauge";
  EXPECT_EQ(source->counts().other_mapping, 1u);
  EXPECT_TRUE(has_line(source->link_status(), "1 bad")) << status_text();
  EXPECT_TRUE(has_line(source->link_status(), "1 from another mapping")) << status_text();
  const std::string problem = source->problem();
  EXPECT_NE(problem.find("m0badc0de"), std::string::npos) << problem;
  EXPECT_NE(problem.find(source->mapping().signature), std::string::npos) << problem;
  EXPECT_NE(problem.find("Protocol/panel.xml"), std::string::npos) << problem;
  EXPECT_NE(problem.find("panel flightgear protocol"), std::string::npos) << problem;
  // The problem is shown as a single line, so it must hold no line break.
  EXPECT_EQ(problem.find('\n'), std::string::npos);
  const auto notices = source->take_notices();
  ASSERT_EQ(notices.size(), 1u) << "told once";
  EXPECT_EQ(notices.front(), problem);
  // A second foreign line is still read and refused, but the notice is not given again.
  ASSERT_TRUE(deliver(other));
  EXPECT_TRUE(source->take_notices().empty()) << "told once, not every line";
  // The right protocol file again: its lines are taken.
  ASSERT_TRUE(deliver(changed.text()));
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 80);
  // The first good line clears the problem without a restart.
  EXPECT_TRUE(source->problem().empty());
}

TEST_F(FlightGearLink, ASilentLinkIsLostAfterTwoSecondsHoldsTheGaugesAndRecovers) {
  line->set("/instrumentation/airspeed-indicator/indicated-speed-kt", "140.000000");
  ASSERT_TRUE(deliver(line->text()));
  // The clock is moved by hand to 1.9 s and then 2.1 s after the line, one on each side of the
  // two-second limit. The 0.05 passed to advance does not move that clock.
  now_s += 1.9;
  source->advance(state, 0.05);
  EXPECT_FALSE(source->link_lost());
  now_s += 0.2;
  source->advance(state, 0.05);
  EXPECT_TRUE(source->link_lost());
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 140) << "the gauges keep their last state";
  // The origin tells the user that the value still on show is an old one.
  EXPECT_NE(source->origin(token::Airspeed).find("link lost"), std::string::npos);
  ASSERT_TRUE(deliver(line->text()));
  EXPECT_FALSE(source->link_lost());
}

TEST_F(FlightGearLink, TokensTheAircraftLacksKeepTheSimulatedValues) {
  // Has to be set before the client asks for the types, because the answers decide which tokens
  // the lines may feed.
  server.missing = {"/engines/engine[0]/n2", "/engines/engine[1]/n2"};
  ASSERT_TRUE(step_until([&] { return source->property_client()->types_known(); }));
  // The line says 0 for this engine and the simulated aircraft is set to 61. The check below asks
  // for more than 50 and not for 61, since the simulated engine may move a little.
  state.variables.set(token::RpmLeft, 61);
  line->set("/engines/engine[0]/n2", "0.000000").set("/instrumentation/airspeed-indicator/indicated-speed-kt", "80.000000");
  ASSERT_TRUE(deliver(line->text()));
  EXPECT_DOUBLE_EQ(get(token::Airspeed), 80);
  EXPECT_GT(get(token::RpmLeft), 50) << "still the simulated engine's";
  EXPECT_NE(source->origin(token::RpmLeft).find("simulated aircraft"), std::string::npos);
  // A simulator still starting makes the property later: it is asked
  // again, and from then on the line feeds the token.
  server.missing.clear();
  line->set("/engines/engine[0]/n2", "42.000000");
  // Eighty steps of 0.1 s give the client 8 s of its clock in which to ask again. The short sleep
  // is real time, for the sockets to pass the question and the answer.
  for (int i = 0; i < 80; ++i) {
    server.pump();
    now_s += 0.1;
    source->advance(state, 0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(deliver(line->text()));
  EXPECT_DOUBLE_EQ(get(token::RpmLeft), 42);
  EXPECT_EQ(source->origin(token::RpmLeft).find("simulated aircraft"), std::string::npos) << source->origin(token::RpmLeft);
}

struct Click {
  const char* name;
  uint32_t event;
  // The path and the value, with one space between, as the test server records them.
  const char* set;  // what the property server receives
};

// The values follow from RecordedLine's starting ones: 118.5 plus 0.025 is 118.525, and one whole
// megahertz below 118 wraps to 136 with the fraction kept. The gear was down and the light off, so
// each turns over. For the altimeter, 29.92 is about 1013.2 hPa, and one click gives 1014 hPa,
// which is 29.9434.
const Click Clicks[] = {
    {"LandingLightsOn", key::LandingLights, "/controls/lighting/landing-lights true"},
    {"GearHandleUp", key::GearHandle, "/controls/gear/gear-down false"},
    {"ComFractionUpSteps25Kilohertz", key::ComFractionUp, "/instrumentation/comm[0]/frequencies/selected-mhz 118.525"},
    {"ComWholeDownWrapsAtTheBandEdge", key::ComWholeDown, "/instrumentation/comm[0]/frequencies/selected-mhz 136.500"},
    {"TransponderFirstDigit", key::TransponderDigit1Up, "/instrumentation/transponder/id-code 2200"},
    {"NdbUnits", key::NdbDigit3Up, "/instrumentation/adf[0]/frequencies/selected-khz 345"},
    {"BaroUp", key::BaroUp, "/instrumentation/altimeter/setting-inhg 29.9434"},
    {"HeadingHoldSetsTheLock", key::ApHeading, "/autopilot/locks/heading dg-heading-hold"},
    {"FuelShutoffOpen", key::FuelShutoffLeftOpen, "/consumables/fuel/tank[0]/selected true"},
    {"GeneratorOn", key::GeneratorLeft, "/controls/electric/engine[0]/generator true"},
    {"StartButtonRunsTheStarter", key::EngineStartLeft, "/controls/engines/engine[0]/starter true"},
};

void PrintTo(const Click& c, std::ostream* os) { *os << c.name; }

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in Test a second time.
class Clicks_ : public FlightGearLink, public ::testing::WithParamInterface<Click> {};

TEST_P(Clicks_, ReachThePropertyServerAsTheSimulatedAircraftAnswersThem) {
  const Click& c = GetParam();
  // The line comes before the click because the new value is worked out from the present one:
  // without it the radio would not start from 118.5.
  ASSERT_TRUE(deliver(line->text()));
  ASSERT_TRUE(step_until([&] { return source->property_client()->types_known(); }));
  source->key_event(state, c.event, 0);
  ASSERT_TRUE(step_until([&] { return !server.sets.empty(); }));
  EXPECT_EQ(server.sets.front(), c.set);
}

INSTANTIATE_TEST_SUITE_P(FlightGearLink, Clicks_, ::testing::ValuesIn(Clicks), [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightGearLink, TheStarterIsLetGoWhenTheSimulatedStarterStops) {
  ASSERT_TRUE(step_until([&] { return source->property_client()->types_known(); }));
  source->key_event(state, key::EngineStartLeft, 0);
  // No second event is sent. The false comes from the simulated starter stopping by itself while
  // the steps go on.
  ASSERT_TRUE(step_until([&] { return server.sets.size() >= 2; }));
  EXPECT_EQ(server.sets[0], "/controls/engines/engine[0]/starter true");
  EXPECT_EQ(server.sets[1], "/controls/engines/engine[0]/starter false");
}

TEST_F(FlightGearLink, InspectorEditsAreWrittenBack) {
  ASSERT_TRUE(step_until([&] { return source->property_client()->types_known(); }));
  // The value goes into the state first, since write_back is given only the token and takes the
  // value from there. The lever's 8192 is half of 16384 and so becomes 0.5.
  state.variables.set(token::FlapLever, 8192);
  source->write_back(state, token::FlapLever);
  ASSERT_TRUE(step_until([&] { return !server.sets.empty(); }));
  EXPECT_EQ(server.sets.front(), "/controls/flight/flaps 0.5");
}

TEST_F(FlightGearLink, TheClientReconnectsWhenTheSimulatorRestarts) {
  ASSERT_TRUE(step_until([&] { return server.connections == 1 && source->property_client()->types_known(); }));
  server.drop_client();
  // The click must wait until the client has noticed the loss, or it would be made on the old
  // connection.
  ASSERT_TRUE(step_until([&] { return !source->property_client()->connected(); }));
  // Clicks while the simulator is away wait for it, briefly.
  source->key_event(state, key::LandingLights, 0);
  // The server kept listening, so the next connection it accepts is its second, and the click that
  // waited arrives there.
  ASSERT_TRUE(step_until([&] { return server.connections == 2 && !server.sets.empty(); }));
  EXPECT_EQ(server.sets.front(), "/controls/lighting/landing-lights true");
  EXPECT_EQ(source->property_client()->connections(), 2u);
}

// A simulator at a few frames a second answers a few questions a frame, and
// a path it cannot read with a bare prompt: the answers are matched by their
// paths however late they come, and clicks do not wait for them.
TEST_F(FlightGearLink, SlowAndMissingAnswersAreToldApartByTheirPaths) {
  const std::vector<std::string>& fields = source->mapping().fields;
  ASSERT_GE(fields.size(), 3u);
  // With two answers a pump, the questions outlast many steps. One path never gets a real answer
  // and the next is reported as missing, so an answer matched by its order would land on the wrong
  // path.
  server.answers_per_pump = 2;
  server.unreadable = {fields[0]};
  server.missing = {fields[1]};
  source->key_event(state, key::LandingLights, 0);
  const PropertyClient& client = *source->property_client();
  // Ten seconds of the clock, a tenth of a second a step: far longer than
  // any fixed wait for the answers.
  bool sent_before_answers = false;
  // The loop ends early once all types but the unreadable one are known; adding 1 to the count
  // allows for that one.
  for (int i = 0; i < 100 && client.types().size() + 1 < fields.size(); ++i) {
    server.pump();
    now_s += 0.1;
    source->advance(state, 0.1);
    // Remembers whether the click had gone out at a moment when fewer than four types were known.
    // Looking after the loop would be too late, as both would be done by then.
    sent_before_answers = sent_before_answers || (client.sets_sent() == 1 && client.types().size() < 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(sent_before_answers) << "the click waited for the answers";
  EXPECT_FALSE(client.types_known()) << "one question was never answered";
  EXPECT_EQ(client.types().count(fields[0]), 0u);
  ASSERT_EQ(client.types().count(fields[1]), 1u);
  EXPECT_EQ(client.types().at(fields[1]), "none") << "the answer after the unreadable path was not taken for it";
  for (size_t i = 2; i < fields.size(); ++i) {
    const auto type = client.types().find(fields[i]);
    // A path without an answer is compared as empty text, so the check fails with the path's name
    // instead of reading past the end of the map.
    EXPECT_EQ(type == client.types().end() ? "" : type->second, "double") << fields[i];
  }
  // sets_sent above counts on the client's side; this waits until the server has received the
  // click.
  ASSERT_TRUE(step_until([&] { return !server.sets.empty(); }));
  EXPECT_EQ(server.sets.front(), "/controls/lighting/landing-lights true");
  // The missing property appears: it is asked again, though the unreadable
  // one is still unanswered.
  server.missing.clear();
  // Reading with at is possible because the count was asserted above; it would throw for a path
  // that has no answer.
  for (int i = 0; i < 80 && client.types().at(fields[1]) == "none"; ++i) {
    server.pump();
    now_s += 0.1;
    source->advance(state, 0.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(client.types().at(fields[1]), "double");
  // Once every question is answered, the types are known.
  server.unreadable.clear();
  // The question left open belongs to the old connection. Dropping it makes the client connect
  // again and ask anew, and now each path gets an answer.
  server.drop_client();
  ASSERT_TRUE(step_until([&] { return server.connections == 2 && client.types_known(); }));
}

TEST(FlightGearListening, IsOnLoopbackUnlessAnAddressIsNamed) {
  // No address is given here, so the status shows the default one.
  FlightGearOptions o{.mapping_path = PANEL_SHIPPED_DIR "/flightgear/mapping.toml", .udp_port = -1, .telnet_port = -1};
  FlightGearSource source(o);
  EXPECT_NE(source.link_status().front().find("127.0.0.1:"), std::string::npos);
  FlightGearOptions bad = o;
  bad.address = "not-an-address";
  // A wrong address fails in the constructor, so no source exists that listens somewhere else than
  // was asked.
  EXPECT_THROW(FlightGearSource{bad}, LinkError);
}

}  // namespace
}  // namespace panel::testing
