// The host over a long flight: what it logs for tests, the probe and the
// inspector keeps its latest entries and stays bounded, however long the
// panel runs and however often it is clicked.
#include <gtest/gtest.h>

#include "host/evaluate/gauge_instance.h"
#include "host/probe/probe.h"
#include "support.h"

namespace panel {
namespace {

struct Loaded {
  std::unique_ptr<ModuleFile> module;
  Host host{std::make_unique<NoSystems>()};
  std::unique_ptr<GaugeInstance> gauge;
  explicit Loaded(const std::string& name) : module(ModuleFile::open(test::test_module(name))) {
    gauge = std::make_unique<GaugeInstance>(host, *module);
    gauge->install();
  }
};

TEST(LongFlight, TheServiceLogKeepsItsLatestEntriesOverManyUpdates) {
  Loaded g("test_610");
  for (size_t i = 0; i < 10 * GaugeInstance::ServiceLogKeep; ++i) {
    g.gauge->update();
    g.gauge->draw();
  }
  const std::vector<std::string>& log = g.gauge->service_log();
  EXPECT_GE(log.size(), GaugeInstance::ServiceLogKeep);
  EXPECT_LE(log.size(), 2 * GaugeInstance::ServiceLogKeep);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "update");
  EXPECT_EQ(log.back(), "draw");
}

// The test gauge's left area calls a function that sends 0x10010, its right
// one a function that sends 0x10011: clicks alternate between them.
TEST(LongFlight, KeyEventsAndMouseFunctionCallsKeepTheirLatestEntriesOverManyClicks) {
  Loaded g("test_610");
  const size_t clicks = 3 * Host::KeyEventLogKeep + 1;
  for (size_t i = 0; i < clicks; ++i) {
    g.gauge->press(i % 2 ? 25 : 5, 5);
    g.gauge->release();
  }
  const std::vector<KeyEvent>& events = g.host.key_events();
  EXPECT_GE(events.size(), Host::KeyEventLogKeep);
  EXPECT_LE(events.size(), 2 * Host::KeyEventLogKeep);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back().id, 0x10010u) << "the last click, on the left area, is the last event";
  EXPECT_EQ(events[events.size() - 2].id, 0x10011u);

  const auto& calls = g.gauge->mouse_function_calls();
  EXPECT_GE(calls.size(), GaugeInstance::MouseCallLogKeep);
  EXPECT_LE(calls.size(), 2 * GaugeInstance::MouseCallLogKeep);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back().entry, 2) << "the left area is the list's second entry";
  EXPECT_EQ(calls[calls.size() - 2].entry, 3);
}

// The probe's report over a long probe gives the latest of each log, as
// many as the host keeps at least, both ways the probe runs the gauge.
TEST(LongFlight, TheProbeReportsTheLatestKeyEventsAndMouseFunctionCallsWithinTheirCaps) {
  for (const bool contained : {false, true}) {
    SCOPED_TRACE(contained ? "contained" : "in this process");
    ProbeOptions o;
    o.module = test::test_module("test_610");
    o.contained = contained;
    const size_t clicks = 2 * Host::KeyEventLogKeep + 3;
    for (size_t i = 0; i < clicks; ++i) o.actions.push_back(i % 2 ? "click:25,5" : "click:5,5");
    ProbeSession session(o);
    session.run_all();
    const nlohmann::json report = session.report();
    const nlohmann::json& events = report["key_events"];
    ASSERT_EQ(events.size(), Host::KeyEventLogKeep);
    EXPECT_EQ(events.back()["id"], 0x10010u) << "the last click, on the left area, is the last event";
    EXPECT_EQ(events[events.size() - 2]["id"], 0x10011u);
    const nlohmann::json& calls = report["mouse_functions"];
    ASSERT_EQ(calls.size(), GaugeInstance::MouseCallLogKeep);
    EXPECT_EQ(calls.back()["area"], 2);
    EXPECT_EQ(calls[calls.size() - 2]["area"], 3);
  }
}

}  // namespace
}  // namespace panel
