// The shipped mapping covers every token the gauges read and every key event
// the gauges send, and its conversions go both ways.
#include <cmath>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/aircraft/systems.h"
#include "host/aircraft/tokens.h"
#include "host/flightgear/mapping.h"
#include "host/flightgear/protocol.h"

namespace panel::testing {
namespace {

using namespace flightgear;

// The mapping is parsed at the first call and then shared read-only by the tests below. If loading
// throws, the static stays uninitialised, so the next call loads the file again and fails in its
// own test.
const Mapping& shipped() {
  static const Mapping m = load_mapping(PANEL_SHIPPED_DIR "/flightgear/mapping.toml");
  return m;
}

TEST(ShippedMapping, EveryTokenTheGaugesReadHasAPropertyOrAWrittenReason) {
  for (const VariableInfo& v : variable_registry()) {
    if (!v.read_by_gauges) continue;
    const bool mapped = shipped().find(v.token) != nullptr;
    bool missing = false;
    // An entry in the missing list counts only when its reason is not empty; a bare token name
    // leaves `missing` false, and the check below then fails for an unmapped token.
    for (const MissingToken& t : shipped().missing) missing = missing || (t.token == v.token && !t.reason.empty());
    // Both flags are bool, so != is an exclusive or: it fails when the token is in both lists as
    // well as when it is in neither, and `mapped` picks which of the two to report.
    EXPECT_TRUE(mapped != missing) << v.name << (mapped ? " is both mapped and missing" : " has no property and no reason");
  }
}

TEST(ShippedMapping, EveryKeyEventSetsSomethingOnFlightGearOrSaysWhyNot) {
  for (const KeyEventInfo& k : key_event_registry()) {
    const KeyMapping* m = shipped().find_key(k.id);
    // A null entry has to end the test here, because the next line reads through `m`. The check
    // after it is an EXPECT, so several keys without tokens or reason show up in one run.
    ASSERT_NE(m, nullptr) << k.name;
    EXPECT_TRUE(!m->tokens.empty() || !m->reason.empty()) << k.name;
  }
}

// The mapping's list for a key is what the simulated aircraft's answer can
// change among the tokens FlightGear takes: nothing it changes is left out.
TEST(ShippedMapping, EachKeyListsEveryWritableTokenItsAnswerChanges) {
  for (const KeyEventInfo& k : key_event_registry()) {
    // Every key is tried from two starting states, each on a newly made aircraft and state, so
    // that what one key changes cannot hide or fake a change by the next.
    for (bool airborne : {false, true}) {
      auto aircraft = make_simulated_aircraft();
      HostState state;
      aircraft->reset(state);
      if (airborne) {
        state.variables.set(token::OnGround, 0);
        state.variables.set(token::Altitude, 8000);
        state.variables.set(token::Airspeed, 250);
        // A key that switches a mode off changes a value only if the mode was on before, so these
        // modes start at 1 in the air.
        state.variables.set(token::ApSpeedHold, 1);
        state.variables.set(token::ApHeading, 1);
        state.variables.set(token::ApMaster, 1);
      }
      // The snapshot is taken after the airborne values are set; taken earlier, it would count
      // altitude 8000 or airspeed 250 as changes made by the key.
      std::map<uint32_t, double> before;
      for (const TokenMapping& t : shipped().tokens) before[t.token] = state.variables.number(t.token);
      aircraft->key_event(state, k.id, 0);
      const KeyMapping* m = shipped().find_key(k.id);
      ASSERT_NE(m, nullptr);
      for (const TokenMapping& t : shipped().tokens) {
        // Exact comparison is meant: both numbers are read from the same store, and a change of
        // any size counts. The check runs one way only, so a token that the key lists but leaves
        // unchanged here is no failure.
        if (!t.writable || state.variables.number(t.token) == before[t.token]) continue;
        EXPECT_NE(std::find(m->tokens.begin(), m->tokens.end(), t.token), m->tokens.end())
            << k.name << " changes " << t.name << (airborne ? " in the air" : " parked");
      }
    }
  }
}

TEST(ShippedMapping, TheProtocolFileHasOneChunkPerPropertyInLineOrder) {
  const std::string xml = protocol_xml(shipped());
  size_t at = 0;
  for (const std::string& property : shipped().fields) {
    // Each search starts where the previous property was found, which is what checks the order.
    // With fields /a, /b and a file holding /b before /a, /a is found at the later place and the
    // search for /b from there gives npos.
    const size_t found = xml.find("<node>" + property + "</node>", at);
    ASSERT_NE(found, std::string::npos) << property;
    at = found;
  }
  EXPECT_NE(xml.find("<var_separator>tab</var_separator>"), std::string::npos);
  EXPECT_NE(xml.find("<line_separator>newline</line_separator>"), std::string::npos);
  // The first port goes to the UDP line output and the second to the TCP property server; swapped
  // arguments would show up in this exact comparison.
  EXPECT_EQ(fgfs_options(shipped(), "127.0.0.1", 5500, 5501),
            "--generic=socket,out,10,127.0.0.1,5500,udp,panel --telnet=socket,bi,10,127.0.0.1,5501,tcp");
}

struct ConversionCase {
  const char* name;
  const char* token;
  const char* field;
  double expected;      // NAN: the field is refused
  const char* written;  // what setting the expected value sends back; null: not writable
};

// Frequencies lose their leading 1 and keep two decimals: 118.525 becomes 0x1852, and writing
// restores the last 5. 113.849999 is cut to 0x1384, not rounded to 0x1385. Flaps scale by 16384
// (0.5 gives 8192), mach by 20480, psi by 144 (50 gives 7200). Angle of attack falls 1300 a degree
// from 32767, where -5 is clamped. The clock rows start from seconds of the day: 45000 / 3600 is
// 12.5 hours; 45090 leaves 1890 s past the hour, 31.5 minutes; 45090.7 leaves 30.7 s, cut to 30.
const ConversionCase ConversionCases[] = {
    {"ComFrequencyOnAQuarterChannel", "com_frequency", "118.525000", 0x1852, "118.525"},
    {"ComFrequencyOnAWholeChannel", "com_frequency", "121.900000", 0x2190, "121.900"},
    {"NavFrequencyFiftyKilohertz", "nav1_frequency", "108.100000", 0x0810, "108.100"},
    {"NavFrequencyJustBelowItsHundredth", "nav2_frequency", "113.849999", 0x1384, "113.840"},
    {"FrequencyOffTheBandIsRefused", "com_frequency", "99.000000", NAN, nullptr},
    {"NdbKilohertz", "ndb_frequency", "344.000000", 0x0344, "344"},
    {"TransponderCode", "transponder_code", "7000", 0x7000, "7000"},
    {"TransponderCodeOutOfRange", "transponder_code", "9999", NAN, nullptr},
    {"BooleanTrue", "gear_handle", "1", 1, "true"},
    {"BooleanFalse", "landing_lights_switch", "0", 0, "false"},
    {"FlapPositionToTravel", "flaps", "0.500000", 8192, nullptr},
    {"FlapLeverBack", "flap_lever", "0.250000", 4096, "0.25"},
    {"MachScaled", "mach", "0.500000", 10240, nullptr},
    {"VerticalSpeedScaled", "vertical_speed", "-800.0", -1000, nullptr},
    {"OilPressurePsiToPoundsPerSquareFoot", "oil_pressure_left", "50", 7200, nullptr},
    {"AngleOfAttackClampedAtItsEnd", "angle_of_attack", "-5", 32767, nullptr},
    {"AngleOfAttackPerDegree", "angle_of_attack", "2", 32767 - 2600, nullptr},
    {"HourWithItsFraction", "hour", "45000", 12.5, nullptr},
    {"MinuteWithItsFraction", "minute", "45090", 31.5, nullptr},
    {"SecondWhole", "second", "45090.7", 30, nullptr},
    {"BaroInchesToMillibars", "baro_setting", "29.92", 29.92 * 33.8639, "29.92"},
    {"LockMatchesItsMode", "ap_heading", "dg-heading-hold", 1, "dg-heading-hold"},
    {"LockOtherMode", "ap_heading", "nav1-hold", 0, nullptr},
    {"ElevatorEitherWay", "elevator_load", "-0.3", 0.3, nullptr},
    {"AirspeedOutOfRange", "airspeed", "1e9", NAN, nullptr},
    {"AirspeedGarbled", "airspeed", "12x", NAN, nullptr},
    {"AirspeedNotANumber", "airspeed", "nan", NAN, nullptr},
    {"AirspeedEmpty", "airspeed", "", NAN, nullptr},
};

// GoogleTest finds this overload through the struct's namespace and prints the case name in
// failures; without it the struct would be shown as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, ReadAndWriteBack) {
  const ConversionCase& c = GetParam();
  const VariableInfo* v = find_variable(c.token);
  ASSERT_NE(v, nullptr);
  const TokenMapping* m = shipped().find(v->token);
  ASSERT_NE(m, nullptr);
  const auto value = to_token(*m, c.field);
  // NAN equals nothing, itself included, so the refused cases need isnan. The `*value` in the
  // message is evaluated only when the expectation fails, which is when a value exists.
  if (std::isnan(c.expected)) {
    EXPECT_FALSE(value.has_value()) << *value;
    return;
  }
  ASSERT_TRUE(value.has_value());
  // The tolerance absorbs floating-point rounding in scaled values such as 29.92 * 33.8639.
  EXPECT_NEAR(*value, c.expected, 1e-6);
  // A null `written` just skips the way back: ap_heading has one row with a text and one without.
  // The value written is the one just read, so digits lost in reading stay lost, as 113.849999
  // returns as 113.840.
  if (c.written) {
    ASSERT_TRUE(m->writable);
    // A refused value becomes "(none)", which matches no row, so it fails as a readable mismatch
    // instead of reading an empty optional.
    EXPECT_EQ(to_property(*m, *value).value_or("(none)"), c.written);
  }
}

// The case name becomes the end of the test's name, so names in the table must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ShippedMapping, Conversions, ::testing::ValuesIn(ConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenMapping {
  const char* name;
  const char* text;
  const char* problem;  // a part of the message
};

// KeyOnAReadOnlyToken maps airspeed without `writable = true`: a token is read-only unless the
// mapping says otherwise, so the key has nothing to set. BadPort uses 70000 because ports end at
// 65535.
const BrokenMapping BrokenMappings[] = {
    {"UnknownToken", "[[token]]\nname = \"warp_drive\"\nproperty = \"/a\"\n", "no token is named 'warp_drive'"},
    {"RelativeProperty", "[[token]]\nname = \"airspeed\"\nproperty = \"a/b\"\n", "absolute path"},
    {"PropertyWithMarkup", "[[token]]\nname = \"airspeed\"\nproperty = \"/a<b>\"\n", "absolute path"},
    {"MappedTwice", "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\n[[token]]\nname = \"airspeed\"\nproperty = \"/b\"\n",
     "mapped twice"},
    {"UnknownConversion", "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\nconversion = \"magic\"\n", "no conversion"},
    {"BcdTokenWithoutBcd", "[[token]]\nname = \"com_frequency\"\nproperty = \"/a\"\n", "BCD tokens"},
    {"WritableClock", "[[token]]\nname = \"hour\"\nproperty = \"/a\"\nconversion = \"hour_of_day\"\nwritable = true\n",
     "cannot be undone"},
    {"MissingWithoutReason", "[[missing]]\nname = \"airspeed\"\nreason = \"\"\n", "reason"},
    {"KeyWithNeitherTokensNorReason", "[[key]]\nevent = \"gear_handle\"\n", "needs its reason"},
    {"KeyOnAReadOnlyToken", "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\n[[key]]\nevent = \"gear_handle\"\ntokens = [\"airspeed\"]\n",
     "no writable token"},
    {"UnknownKey", "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\nspeed = 3\n", "unknown key 'speed'"},
    {"BadRange", "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\nrange = [5, 1]\n", "low end first"},
    {"BadPort", "[protocol]\nudp_port = 70000\n", "udp_port"},
    {"BadName", "[protocol]\nname = \"../x\"\n", "protocol's name"},
};

void PrintTo(const BrokenMapping& c, std::ostream* os) { *os << c.name; }

// The trailing underscore keeps the fixture apart from the array BrokenMappings in the same
// namespace.
class BrokenMappings_ : public ::testing::TestWithParam<BrokenMapping> {};

TEST_P(BrokenMappings_, AreRefusedWithTheirLineAndProblem) {
  const BrokenMapping& c = GetParam();
  try {
    parse_mapping(c.text, "m.toml");
    // FAIL returns from the test without throwing, so the handler below does not see it. An
    // exception of another type passes the handler and GoogleTest reports it as a failure.
    FAIL() << "accepted";
  } catch (const MappingError& e) {
    EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    // rfind with position 0 can match only at the start, so the message must begin with the file
    // name passed to parse_mapping.
    EXPECT_EQ(std::string(e.what()).rfind("m.toml:", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Mapping, BrokenMappings_, ::testing::ValuesIn(BrokenMappings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel::testing
