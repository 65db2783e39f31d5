/*
 * Holds the aircraft's tables of variables, key events and failures against what the gauges bind.
 * The bindings are walked to show that each token and event is known, and the tables are walked
 * back to show that nothing is marked as read, or registered as an event, without a gauge using
 * it. Further tests cover lookup, defaults and what a reset leaves in the store.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/aircraft/failures.h"
#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/aircraft/systems.h"
#include "host/aircraft/tokens.h"
#include "tests/gauge_bindings.h"

namespace panel::testing {
namespace {

using test::GaugeBindings;
using test::gauge_bindings;

// These hold digits packed four bits each, so they must be stored as integers; every other token
// the gauges read is a plain number.
const std::set<uint32_t> RadioDigits = {token::NdbFrequency, token::ComFrequency, token::Nav1Frequency,
                                        token::Nav2Frequency, token::TransponderCode};

TEST(Registry, KnowsEveryTokenAGaugeReadsWithMeaningUnitAndType) {
  for (const GaugeBindings& g : gauge_bindings()) {
    for (uint32_t token : g.tokens) {
      SCOPED_TRACE(std::string(g.module) + " token " + std::to_string(token));
      const VariableInfo* info = find_variable(token);
      // Must be an ASSERT: the checks below dereference info.
      ASSERT_NE(info, nullptr);
      EXPECT_TRUE(info->read_by_gauges);
      EXPECT_GT(std::string(info->meaning).size(), 5u);
      EXPECT_EQ(info->type, RadioDigits.contains(token) ? VarType::Integer : VarType::Number);
    }
  }
}

// Ties three things together for each variable: the read_by_gauges flag, its presence in the
// bindings, and a token below 1000. A new internal variable therefore needs a number from 1000 up.
TEST(Registry, TokensReadByNoGaugeLieFrom1000Up) {
  std::set<uint32_t> read;
  for (const GaugeBindings& g : gauge_bindings()) read.insert(g.tokens.begin(), g.tokens.end());
  for (const VariableInfo& v : variable_registry()) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(v.read_by_gauges, read.contains(v.token));
    EXPECT_EQ(v.read_by_gauges, v.token < 1000);
  }
}

TEST(Registry, IsInTokenOrderWithDefaultsInsideTheirEditRange) {
  uint32_t previous = 0;
  for (const VariableInfo& v : variable_registry()) {
    SCOPED_TRACE(v.name);
    // Strictly rising tokens also rule out duplicates and a token of 0.
    EXPECT_GT(v.token, previous);
    previous = v.token;
    EXPECT_LT(v.min, v.max);
    EXPECT_GE(v.default_value, v.min);
    EXPECT_LE(v.default_value, v.max);
    // Compares addresses, so both lookups must return the registry's own entry and not a copy or a
    // namesake.
    EXPECT_EQ(find_variable(v.token), &v);
    EXPECT_EQ(find_variable(std::string_view(v.name)), &v);
  }
  EXPECT_EQ(find_variable(2u), nullptr);
  EXPECT_EQ(find_variable(std::string_view("no_such_variable")), nullptr);
}

TEST(Registry, ResetGivesEveryTokenItsTypeAndDefault) {
  HostState state;
  // No registered variable has this token. It must read 0 after the reset, so a reset has to empty
  // the store and not merely overwrite the known variables.
  state.variables.set(4242, 7);  // left over from before
  make_simulated_aircraft()->reset(state);
  for (const VariableInfo& v : variable_registry()) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(state.variables.type_of(v.token), v.type);
    EXPECT_DOUBLE_EQ(state.variables.number(v.token), v.default_value);
  }
  EXPECT_EQ(state.variables.number(4242), 0);
  EXPECT_TRUE(state.failures.empty());
}

// A declared type without a value still reads as 0, not as the registry's default; only a reset
// fills the defaults in.
TEST(Registry, DeclaringTypesLeavesValuesUnset) {
  VariableStore store;
  declare_variable_types(store);
  for (uint32_t token : RadioDigits) EXPECT_EQ(store.type_of(token), VarType::Integer);
  EXPECT_EQ(store.type_of(token::Airspeed), VarType::Number);
  EXPECT_EQ(store.number(token::ComFrequency), 0);
}

TEST(KeyEvents, KnowsEveryEventAGaugeSendsByName) {
  std::set<uint32_t> sent;
  for (const GaugeBindings& g : gauge_bindings()) {
    for (uint32_t id : g.key_events) {
      SCOPED_TRACE(std::string(g.module) + " event " + std::to_string(id));
      sent.insert(id);
      const char* name = key_event_name(id);
      ASSERT_NE(name, nullptr);
      const KeyEventInfo* info = find_key_event(name);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->id, id);
    }
  }
  // Every event sent was found above, so equal counts mean the registry holds no event that no
  // gauge sends.
  EXPECT_EQ(sent.size(), key_event_registry().size());
  EXPECT_EQ(key_event_name(0x10000), nullptr);
  EXPECT_EQ(find_key_event("no_such_event"), nullptr);
}

TEST(Failures, ListsEveryKeyTheGaugesReactTo) {
  for (uint32_t key : {failure::PitotIcing, failure::FuelQuantitySensing, failure::AirData, failure::Adf, failure::Com,
                       failure::FuelFlowSensing, failure::NavDme, failure::Transponder, failure::StaticBlocked,
                       failure::PowerLost, failure::AnnunciatorPower})
    EXPECT_NE(failure_name(key), nullptr) << key;
  // With the count below, this keeps the list to exactly the eleven keys named above.
  EXPECT_EQ(failure_name(4), nullptr) << "a key no gauge lists";
  EXPECT_EQ(failure_registry().size(), 11u);
}

}  // namespace
}  // namespace panel::testing
