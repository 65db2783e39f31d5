// What the panel says about its link and where it finds FlightGear, over
// loopback: a paused panel keeps reading the lines and says "paused", not
// "link lost"; a click made while the property server is away is told and
// sent when it is back, or told as dropped; the ports and the address come
// from one set of options on every command, and the protocol command prints
// the panel's options that go with the file it wrote; aircraft profiles are
// laid over the mapping and the inspector says which one is in force; the
// live probe prints the placed gauges as the lines show them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/aircraft/keys.h"
#include "host/aircraft/tokens.h"
#include "host/cli/command_line.h"
#include "host/compose/panel_session.h"
#include "host/flightgear/flightgear_source.h"
#include "host/flightgear/protocol.h"
#include "host/window/window_step.h"
#include "loopback.h"
#include "support.h"

namespace panel::testing {
namespace {

using namespace flightgear;

// Runs the FlightGear source against a property server and a line sender inside the test, and
// checks what it tells the user and what it sends. Time comes from a clock the fixtures move by
// hand, so timeouts of seconds pass at once, while the sockets are real and need repeated pumping
// until a condition holds. PausedPanel drives a whole session and Outage the source alone. The
// later tests compare options, profiles and printed text, partly by running the panel's commands,
// and the live probe gets its lines from a second thread.
bool has(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Used for failure messages, so that a failed check shows the whole status or all the notices.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A good line of the mapping with every field zero but the ones given.
std::string line_of(const Mapping& m, const std::vector<std::pair<std::string, std::string>>& values) {
  // The signature comes first and the fields follow in the mapping's order, because the parser
  // tells them apart by position alone.
  std::string line = m.signature;
  for (size_t i = 0; i < m.fields.size(); ++i) {
    // A string field starts empty, which matches no lock, and the others start at zero.
    std::string v = m.field_types[i] == FieldType::String ? "" : "0";
    // The frequencies and the altimeter setting do not start at zero but at an ordinary value. The
    // test is on a part of the path, so the comm and nav radios all get 118.5.
    if (m.fields[i].find("frequencies/selected-mhz") != std::string::npos) v = "118.5";
    if (m.fields[i] == "/instrumentation/altimeter/setting-inhg") v = "29.92";
    // The caller's values are applied last and so win over the defaults. A property the mapping
    // does not have is ignored without a word, so a misspelt path shows only as a value that never
    // arrives.
    for (const auto& [property, value] : values)
      if (m.fields[i] == property) v = value;
    line += "\t" + v;
  }
  return line + "\n";
}

constexpr const char* AirspeedProperty = "/instrumentation/airspeed-indicator/indicated-speed-kt";

// A UDP port that was free a moment ago.
int free_udp_port() {
  // The port in the zeroed address is 0, which makes bind choose a free one, and getsockname then
  // reads which it was. Closing the socket frees the number for the code under test to bind.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// ---- Pausing ------------------------------------------------------------------------------

class PausedPanel : public ::testing::Test {
 protected:
  // The session builds its source through make_source and owns it; the fixture keeps a plain
  // pointer to it. The sender is made last because it needs the port the source really got, with
  // -1 given as the option.
  void SetUp() override {
    PanelSessionOptions o;
    o.layout_path = PANEL_SHIPPED_DIR "/default_layout.toml";
    o.make_source = [this] {
      auto s = std::make_unique<FlightGearSource>(FlightGearOptions{
          .mapping_path = PANEL_SHIPPED_DIR "/flightgear/mapping.toml", .udp_port = -1, .telnet_port = server.port(),
          .clock = [this] { return now_s; }});
      source = s.get();
      return std::unique_ptr<Systems>(std::move(s));
    };
    session = std::make_unique<PanelSession>(o);
    sender = std::make_unique<LineSender>(source->udp_port());
  }
  // Sends a line and steps the panel (paused or not) until it has come.
  bool deliver(const std::string& line, bool paused) {
    // The packet count is read before sending, so an earlier packet cannot be taken for this one.
    // The count moves while paused as well, which is how a test knows the line was read although
    // the gauges hold.
    const uint64_t before = source->packets();
    sender->send(line);
    return pump_until(
        [&] {
          server.pump();
          now_s += 0.05;
          // Each step moves the clock by the same 0.05 s that the panel is told has passed.
          step_panel(*session, {.paused = paused}, 0.05);
        },
        [&] { return source->packets() > before; });
  }
  // Reads the host's variable, which the gauges draw from, and not the source's latest line. The
  // two differ while the panel is paused.
  double airspeed() { return session->host().state().variables.number(token::Airspeed); }

  // The order of these members matters at the end: they are destroyed from the last to the first,
  // so the clock and the server outlive the session, whose source uses both.
  double now_s = 100;
  TestPropertyServer server;
  FlightGearSource* source = nullptr;
  std::unique_ptr<PanelSession> session;
  std::unique_ptr<LineSender> sender;
};

TEST_F(PausedPanel, KeepsReadingTheLinesSaysPausedNotLinkLostAndHoldsTheGauges) {
  // The first line is delivered unpaused so that the gauge has a known 120 to hold.
  ASSERT_TRUE(deliver(line_of(source->mapping(), {{AirspeedProperty, "120"}}), false));
  EXPECT_DOUBLE_EQ(airspeed(), 120);
  // Ten seconds paused, FlightGear sending all along.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(deliver(line_of(source->mapping(), {{AirspeedProperty, "130"}}), true));
  EXPECT_FALSE(source->link_lost()) << joined(source->link_status());
  EXPECT_TRUE(has(source->link_status(), "(paused")) << joined(source->link_status());
  EXPECT_FALSE(has(source->link_status(), "link lost")) << joined(source->link_status());
  EXPECT_DOUBLE_EQ(airspeed(), 120) << "paused, the gauges hold";
  // Running again, the latest line shows at once.
  step_panel(*session, {.paused = false}, 0.05);
  EXPECT_DOUBLE_EQ(airspeed(), 130);
  EXPECT_FALSE(has(source->link_status(), "(paused")) << joined(source->link_status());
}

TEST_F(PausedPanel, ALinkReallyLostWhilePausedIsStillToldAsLost) {
  ASSERT_TRUE(deliver(line_of(source->mapping(), {{AirspeedProperty, "120"}}), false));
  // Sixty steps of 0.05 s make 3 s without a line, past the two seconds after which a link counts
  // as lost. The paused state must not hide that.
  for (int i = 0; i < 60; ++i) {
    now_s += 0.05;
    step_panel(*session, {.paused = true}, 0.05);
  }
  EXPECT_TRUE(source->link_lost());
  EXPECT_TRUE(has(source->link_status(), "link lost")) << joined(source->link_status());
}

// ---- Clicks while the property server is away ---------------------------------------------

class Outage : public ::testing::Test {
 protected:
  // Connects to a real server first and then takes it away, so the tests start from a lost
  // connection and not from one that never was. The port is remembered so that a test can open a
  // server there again.
  void SetUp() override {
    auto first = std::make_unique<TestPropertyServer>();
    port = first->port();
    source = std::make_unique<FlightGearSource>(FlightGearOptions{.mapping_path = PANEL_SHIPPED_DIR "/flightgear/mapping.toml",
                                                                  .udp_port = -1, .telnet_port = port,
                                                                  .clock = [this] { return now_s; }});
    source->reset(state);
    ASSERT_TRUE(step_until(*first, [&] { return source->property_client()->connected(); }));
    first.reset();
    // The source does not know this server's port. It is there only because step_until needs a
    // server to pump while the source notices the loss.
    TestPropertyServer none(0);
    ASSERT_TRUE(step_until(none, [&] { return !source->property_client()->connected(); }));
    // Notices about the connection itself are dropped here, so a test sees just what follows its
    // click.
    notices.clear();
  }
  // take_notices hands each notice out once, so they are gathered over the steps. A check made
  // later can then still find one that came early.
  bool step_until(TestPropertyServer& server, const std::function<bool()>& done) {
    return pump_until(
        [&] {
          server.pump();
          now_s += 0.01;
          source->advance(state, 0.01);
          for (std::string& n : source->take_notices()) notices.push_back(std::move(n));
        },
        done);
  }
  double now_s = 100;
  int port = 0;
  HostState state;
  std::unique_ptr<FlightGearSource> source;
  std::vector<std::string> notices;
};

TEST_F(Outage, AClickIsShownAndSentWhenThePropertyServerIsBackInTime) {
  source->key_event(state, key::LandingLights, 0);
  // This server stands for nobody at the expected port; the steps let the source find out that the
  // click cannot go out yet and say so.
  TestPropertyServer none(0);
  step_until(none, [&] { return !notices.empty(); });
  ASSERT_TRUE(has(notices, "Click waits")) << joined(notices);
  // Two seconds is a wait the click is meant to survive; the next test goes past
  // PropertyClient::SetLifetime_s instead.
  now_s += 2;
  // The same port as before the outage, since that is where the source keeps trying.
  TestPropertyServer back(port);
  ASSERT_TRUE(step_until(back, [&] { return !back.sets.empty(); }));
  EXPECT_EQ(back.sets.front(), "/controls/lighting/landing-lights true");
  // The set reaching the server and the notice about it may fall in different steps, so the notice
  // gets its own wait.
  ASSERT_TRUE(step_until(back, [&] { return has(notices, "sent now that it is back"); })) << joined(notices);
  EXPECT_TRUE(has(source->link_status(), "0 dropped")) << joined(source->link_status());
}

TEST_F(Outage, AClickIsToldAsDroppedWhenThePropertyServerStaysAway) {
  source->key_event(state, key::LandingLights, 0);
  TestPropertyServer none(0);
  // The clock moves after the click, so the click is a full second older than its lifetime when
  // the source next looks.
  now_s += PropertyClient::SetLifetime_s + 1;
  ASSERT_TRUE(step_until(none, [&] { return has(notices, "dropped"); })) << joined(notices);
  EXPECT_TRUE(has(notices, "1 click dropped")) << joined(notices);
  EXPECT_TRUE(has(source->link_status(), "1 dropped")) << joined(source->link_status());
}

// ---- Ports and the address from one place --------------------------------------------------

struct PortCase {
  const char* name;
  std::vector<std::string> args;
};

const PortCase PortCases[] = {
    {"Run", {"run", "--flightgear", "6500", "--flightgear-telnet-port", "6501", "--flightgear-address", "127.0.0.2",
             "--flightgear-aircraft", "c172p"}},
    {"Render", {"render", "--flightgear", "6500", "--flightgear-telnet-port", "6501", "--flightgear-address", "127.0.0.2",
                "--flightgear-aircraft", "c172p"}},
    {"Probe", {"probe", "--flightgear", "6500", "--flightgear-telnet-port", "6501", "--flightgear-address", "127.0.0.2",
               "--flightgear-aircraft", "c172p"}},
};

void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class Ports_ : public ::testing::TestWithParam<PortCase> {};

TEST_P(Ports_, AreTakenAlikeByEveryCommand) {
  std::vector<const char*> argv = {"panel"};
  // Only pointers are kept in argv. They stay valid because the strings belong to the test's
  // parameter.
  for (const std::string& a : GetParam().args) argv.push_back(a.c_str());
  CommandLine line;
  std::ostringstream out, err;
  ASSERT_EQ(line.parse(int(argv.size()), argv.data(), out, err), CommandLine::Proceed) << err.str();
  // Each command keeps its link options in its own place, so the test must pick the right one.
  // What is neither the window nor render is taken as the probe.
  const LinkOptions& link = line.command == CommandLine::Command::Window   ? line.window.flightgear_link
                            : line.command == CommandLine::Command::Render ? line.render.flightgear_link
                                                                           : line.live_probe.link;
  EXPECT_EQ(link.udp_port, 6500);
  EXPECT_EQ(link.telnet_port, 6501);
  EXPECT_EQ(link.address, "127.0.0.2");
  EXPECT_EQ(link.aircraft, "c172p");
}

INSTANTIATE_TEST_SUITE_P(FlightGearOptions, Ports_, ::testing::ValuesIn(PortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlightGearOptions, AFlightGearOptionWithoutFlightGearIsRefused) {
  for (const char* command : {"run", "render", "probe"}) {
    // Refusal has to come while the options are read: status 2 and a message naming both options,
    // before run would open anything.
    auto r = test::run_panel({command, "--flightgear-telnet-port", "6501"});
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.err.find("--flightgear-telnet-port belongs to --flightgear"), std::string::npos) << r.err;
  }
}

TEST(FlightGearOptions, TheTelnetPortGivenIsWhereClicksGo) {
  TestPropertyServer server;
  LinkOptions link;
  link.mapping = PANEL_SHIPPED_DIR "/flightgear/mapping.toml";
  // A definite port is asked for instead of -1, so that the check below can compare it with the
  // one the source bound.
  link.udp_port = free_udp_port();
  link.telnet_port = server.port();
  FlightGearSource source(source_options(link));
  HostState state;
  source.reset(state);
  EXPECT_EQ(source.udp_port(), link.udp_port);
  EXPECT_EQ(source.property_client()->port(), server.port());
  source.key_event(state, key::LandingLights, 0);
  ASSERT_TRUE(pump_until(
      [&] {
        server.pump();
        source.advance(state, 0.01);
      },
      [&] { return !server.sets.empty(); }));
  EXPECT_EQ(server.sets.front(), "/controls/lighting/landing-lights true");
}

TEST(FlightGearOptions, TheProtocolCommandPrintsThePanelsOptionsThatGoWithItsFile) {
  const std::string out = test::temp_dir() + "/panel-c172p.xml";
  auto r = test::run_panel({"flightgear", "protocol", "--aircraft", "c172p", "--out", out, "--port", "6500", "--telnet-port", "6501"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("fgfs --generic=socket,out,10,127.0.0.1,6500,udp,panel-c172p --telnet=socket,bi,10,127.0.0.1,6501,tcp"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("panel run --flightgear 6500 --flightgear-telnet-port 6501 --flightgear-aircraft c172p"), std::string::npos)
      << r.out;
  // Loaded with the same aircraft as the command, because the base mapping has another signature
  // and its file would not match.
  const Mapping m = load_mapping(PANEL_SHIPPED_DIR "/flightgear/mapping.toml", "c172p");
  EXPECT_NE(r.out.find(m.signature), std::string::npos) << r.out;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // The file must be exactly what protocol_xml makes of the mapping. The ports given to the
  // command do not enter into it; they appear in the printed options.
  EXPECT_EQ(text.str(), protocol_xml(m));
  EXPECT_NE(text.str().find("<format>" + m.signature + "%s</format>"), std::string::npos) << "the signature is the first field";
}

// ---- Aircraft profiles ---------------------------------------------------------------------

TEST(Profiles, TheC172pProfileReplacesWhatThatAircraftDoesItsOwnWay) {
  const Mapping base = load_mapping(PANEL_SHIPPED_DIR "/flightgear/mapping.toml");
  const Mapping c172p = load_mapping(PANEL_SHIPPED_DIR "/flightgear/mapping.toml", "c172p");
  EXPECT_EQ(c172p.profile, "c172p");
  EXPECT_EQ(c172p.protocol_name, "panel-c172p");
  EXPECT_NE(c172p.signature, base.signature) << "its lines mean other things";
  const TokenMapping* rpm = c172p.find(token::RpmLeft);
  ASSERT_NE(rpm, nullptr);
  EXPECT_EQ(rpm->property, "/engines/engine[0]/rpm");
  // The conversion gives an empty result for text it cannot convert, so it is checked before it is
  // read. Here 2700 rpm becomes 100, a percentage of the red line.
  ASSERT_TRUE(to_token(*rpm, "2700"));
  EXPECT_NEAR(*to_token(*rpm, "2700"), 100, 1e-9) << "the red line is 100 percent";
  const TokenMapping* gear = c172p.find(token::GearHandle);
  ASSERT_NE(gear, nullptr);
  // A click on the gear handle writes to this path, where the base mapping writes
  // /controls/gear/gear-down.
  EXPECT_EQ(gear->set_path(), "/controls/gear/gear-down-command");
  EXPECT_EQ(c172p.find(token::RpmRight), nullptr) << "one engine";
  // A token the profile takes out is not just absent: it is listed as missing.
  EXPECT_TRUE(std::any_of(c172p.missing.begin(), c172p.missing.end(), [](const MissingToken& t) { return t.token == token::RpmRight; }));
  // Everything else is the mapping's, in its place.
  EXPECT_EQ(c172p.tokens.size() + 2, base.tokens.size()) << "rpm_right and generator_right_switch are missing";
  // The first token and the number of keys are compared to show that a profile replaces entries in
  // place and neither reorders nor drops the rest.
  EXPECT_EQ(c172p.tokens.front().name, base.tokens.front().name);
  EXPECT_EQ(c172p.keys.size(), base.keys.size());
  const TokenMapping* airspeed = c172p.find(token::Airspeed);
  ASSERT_NE(airspeed, nullptr);
  EXPECT_EQ(airspeed->property, base.find(token::Airspeed)->property);
}

TEST(Profiles, TheInspectorSaysWhichProfileIsInForce) {
  for (const std::string aircraft : {"", "c172p"}) {
    // With both ports -1 no particular port is needed. An empty aircraft means the mapping alone,
    // and then the status must not speak of a profile.
    FlightGearSource source(FlightGearOptions{.mapping_path = PANEL_SHIPPED_DIR "/flightgear/mapping.toml", .aircraft = aircraft, .udp_port = -1, .telnet_port = -1});
    const auto status = source.link_status();
    if (aircraft.empty()) EXPECT_FALSE(has(status, "profile")) << joined(status);
    else EXPECT_TRUE(has(status, "with the profile ")) << joined(status);
    EXPECT_TRUE(has(status, "signature " + source.mapping().signature)) << joined(status);
  }
}

struct BadProfile {
  const char* name;
  std::string aircraft;
  std::string profile_text;  // written as the aircraft's profile beside a copy of the mapping; empty: none written
  // A part of the message, looked for both in the exception and in what the command prints.
  std::string says;
};

const BadProfile BadProfiles[] = {
    {"NoSuchAircraft", "concorde", "", "aircraft 'concorde': no FlightGear profile"},
    {"ANameThatIsAPath", "../c172p", "", "a profile's name is letters, digits"},
    {"AnUnknownKey", "odd", "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\n[extra]\nx = 1\n", "odd.toml:4: unknown key 'extra'"},
    {"AnEntryWithoutItsName", "odd", "[[token]]\nproperty = \"/a\"\n", "odd.toml:1: an entry of a profile names what it replaces"},
    {"ABrokenEntryNamesTheProfile", "odd", "\n[[token]]\nname = \"airspeed\"\nproperty = \"no slash\"\n",
     "odd.toml:2: 'airspeed': a property is an absolute path"},
    {"AnEmptyProfile", "odd", " \n", "odd.toml: is empty, not a mapping"},
};

void PrintTo(const BadProfile& c, std::ostream* os) { *os << c.name; }

class BadProfiles_ : public ::testing::TestWithParam<BadProfile> {};

TEST_P(BadProfiles_, AreRefusedInOneLineNamingTheFile) {
  const BadProfile& c = GetParam();
  const std::string dir = test::temp_dir();
  // A profile is looked for beside its mapping, so the mapping is copied to where the test may
  // write. Overwriting lets the copy succeed when one is already there.
  std::filesystem::copy_file(PANEL_SHIPPED_DIR "/flightgear/mapping.toml", dir + "/mapping.toml",
                             std::filesystem::copy_options::overwrite_existing);
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before the mapping is loaded.
  if (!c.profile_text.empty()) std::ofstream(dir + "/" + c.aircraft + ".toml") << c.profile_text;
  try {
    load_mapping(dir + "/mapping.toml", c.aircraft);
    FAIL() << "accepted";
  } catch (const MappingError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
  // The same input through the command line must end with status 2 and the same words, not with an
  // uncaught exception.
  auto r = test::run_panel({"flightgear", "protocol", "--mapping", dir + "/mapping.toml", "--aircraft", c.aircraft, "--out",
                            dir + "/p.xml"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Profiles, BadProfiles_, ::testing::ValuesIn(BadProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The live probe ------------------------------------------------------------------------

TEST(LiveProbe, PrintsThePlacedGaugesAsTheLinesShowThemAsJsonLines) {
  const int udp_port = free_udp_port();
  TestPropertyServer server;
  const Mapping m = load_mapping(PANEL_SHIPPED_DIR "/flightgear/mapping.toml");
  std::atomic<bool> done{false};
  // The probe below blocks this thread until it ends, so the lines come from another one. They are
  // repeated every 50 ms because a datagram sent before the probe has bound its port is lost.
  std::thread fg([&] {
    LineSender sender(udp_port);
    while (!done) {
      sender.send(line_of(m, {{AirspeedProperty, "187.5"}}));
      server.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  auto r = test::run_panel({"probe", "airspeed_mach", "--gauge", "clock", "--flightgear", std::to_string(udp_port),
                            "--flightgear-telnet-port", std::to_string(server.port()), "--for", "1", "--every", "0.5"});
  // The sender is stopped and joined before the first ASSERT. A failing ASSERT returns from the
  // test, and destroying a thread that is still joinable ends the whole program.
  done = true;
  fg.join();
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string text;
  int count = 0;
  while (std::getline(lines, text)) {
    ++count;
    const nlohmann::json line = nlohmann::json::parse(text);
    // One gauge is named as a plain argument and one with --gauge; both count, in the order given.
    ASSERT_EQ(line["gauges"].size(), 2u) << text.substr(0, 400);
    EXPECT_EQ(line["gauges"][0]["module"], "airspeed_mach");
    EXPECT_EQ(line["gauges"][1]["module"], "clock");
    EXPECT_FALSE(line["gauges"][0]["elements"].empty());
    // Without this flag a line that lacks the airspeed token would pass, as the loop would simply
    // check nothing.
    bool seen = false;
    for (const auto& t : line["tokens"])
      if (t["name"] == "airspeed") {
        seen = true;
        EXPECT_DOUBLE_EQ(t["value"].get<double>(), 187.5);
        EXPECT_EQ(t["origin"], AirspeedProperty);
      }
    EXPECT_TRUE(seen) << text.substr(0, 400);
  }
  // One second at a line every half second gives about three, at 0, 0.5 and 1 s. One more or less
  // is allowed, since the run goes by real time.
  EXPECT_GE(count, 2);
  EXPECT_LE(count, 4);
}

TEST(LiveProbe, AGaugeNotPlacedIsBadInputAndNoLineIsAFailure) {
  // Nobody sends here, yet the message must be about the gauge, so a wrong name is not hidden
  // behind a missing line.
  auto r = test::run_panel({"probe", "--gauge", "warp_drive", "--flightgear", std::to_string(free_udp_port()),
                            "--flightgear-telnet-port", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("gauge 'warp_drive' is not placed on the layout"), std::string::npos) << r.err;
  r = test::run_panel({"probe", "--flightgear", std::to_string(free_udp_port()), "--flightgear-telnet-port", "1",
                       "--flightgear-wait", "0.3"});
  // Status 1 is a run that failed on good input, against the 2 for bad input above. The short wait
  // keeps the test quick.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no line from FlightGear within 0.3 s"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace panel::testing
