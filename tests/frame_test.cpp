// The frame's lifecycle forwarding, seen from the host: what each routine
// hands over and in which order, for both header versions.
#include <gtest/gtest.h>

#include "host/evaluate/gauge_instance.h"
#include "support.h"

namespace panel {
namespace {

using Log = std::vector<std::string>;

// Member order matters: the gauge is built from the host and the module, so it is declared last
// and destroyed first, while both still exist.
struct Loaded {
  std::unique_ptr<ModuleFile> module;
  Host host{std::make_unique<NoSystems>()};
  std::unique_ptr<GaugeInstance> gauge;
  explicit Loaded(const std::string& name) : module(ModuleFile::open(test::test_module(name))) {
    gauge = std::make_unique<GaugeInstance>(host, *module);
  }
};

TEST(Lifecycle, Version700ForwardsEveryRoutineAndPassesParametersThrough) {
  Loaded g("test_elements");
  g.gauge->install(7);
  g.gauge->update();
  // The value is 2^48 - 1, so a parameter cut to 32 bits on its way would be logged as 4294967295
  // instead of 281474976710655.
  g.gauge->generate(0xFFFFFFFFFFFF);
  g.gauge->draw();
  g.gauge->kill();
  // One install call accounts for three entries, query, install and initialize; the parameter 7
  // reaches only the middle one.
  EXPECT_EQ(g.gauge->service_log(),
            (Log{"query", "install(7)", "initialize", "update", "generate(281474976710655)", "draw", "kill"}));
}

TEST(Lifecycle, Version610InstallsRegistersAndUnregistersItsMouseListInOrder) {
  Loaded g("test_610");
  g.gauge->install(5);
  EXPECT_EQ(g.gauge->service_log(), (Log{"query", "install(5)", "mouse_list_install", "mouse_list_register", "initialize"}));
  // The list was installed with the background as loaded for the root element.
  EXPECT_EQ(g.module->root()->loaded_size.width, 40);
  EXPECT_EQ(g.module->root()->loaded_size.height, 40);
  g.gauge->kill();
  // Only the last two entries are compared, since the five from the install still stand before
  // them.
  EXPECT_EQ(Log(g.gauge->service_log().end() - 2, g.gauge->service_log().end()), (Log{"kill", "mouse_list_unregister"}));
}

TEST(Lifecycle, Version610KillWithoutInstallIsStillForwarded) {
  Loaded g("test_610");
  g.gauge->kill();
  // The whole log is compared: without an install there is no query entry either, yet the mouse
  // list is still unregistered after the kill.
  EXPECT_EQ(g.gauge->service_log(), (Log{"kill", "mouse_list_unregister"}));
}

TEST(Lifecycle, Version610TakesClicksOnlyBetweenTheEndOfInstallAndTheEndOfKill) {
  Loaded g("test_610");
  g.gauge->press(5, 5);
  g.gauge->release();
  EXPECT_TRUE(g.host.key_events().empty()) << "clicked before install";
  g.gauge->install();
  g.gauge->press(5, 5);
  g.gauge->release();
  // Exactly one event shows that the press before the install was dropped, not kept for later;
  // stopping here on failure also protects the indexing below.
  ASSERT_EQ(g.host.key_events().size(), 1u);
  EXPECT_EQ(g.host.key_events()[0].id, 0x10010u);
  EXPECT_EQ(g.host.key_events()[0].value, 1u);
  g.gauge->kill();
  g.gauge->press(5, 5);
  EXPECT_EQ(g.host.key_events().size(), 1u) << "clicked after kill";
}

TEST(Lifecycle, Version610UpdateDoesItsOwnWorkBeforeTheElements) {
  auto report = test::probe(test::test_module("test_610"), {"set:113=1", "update"});
  EXPECT_EQ(report["lookups"], nlohmann::json::array({113}));
}

TEST(Lifecycle, ExportsAreFilledBeforeAnyRoutineRuns) {
  Loaded g("test_elements");
  // Nothing has been installed yet, so building the gauge instance alone must have filled the
  // entry; the id 0 after it ends the table.
  EXPECT_EQ(g.module->imports().entries[0].id, 0x0Fu);
  EXPECT_EQ(g.module->imports().entries[0].services, Host::services());
  EXPECT_EQ(g.module->imports().entries[1].id, 0u);
}

// A flight of any length runs in flat memory: the logs keep their latest entries.
TEST(Lifecycle, TheServiceAndKeyEventLogsKeepTheirLatestEntriesOnly) {
  Loaded g("test_elements");
  g.gauge->install();
  for (size_t i = 0; i < 10 * GaugeInstance::ServiceLogKeep; ++i) g.gauge->update();
  g.gauge->generate(42);
  const Log& log = g.gauge->service_log();
  // The log may grow to twice the kept length before it is cut, so its size is checked as a range,
  // not as one number.
  EXPECT_GE(log.size(), GaugeInstance::ServiceLogKeep);
  EXPECT_LE(log.size(), 2 * GaugeInstance::ServiceLogKeep);
  EXPECT_EQ(log.back(), "generate(42)");
  EXPECT_EQ(log[log.size() - 2], "update");

  std::vector<uint32_t> heard;
  g.host.on_key_event = [&](const KeyEvent& k) { heard.push_back(k.value); };
  const uint32_t sent = uint32_t(5 * Host::KeyEventLogKeep);
  for (uint32_t i = 0; i < sent; ++i) g.host.send_key_event(0x10001, i);
  EXPECT_EQ(heard.size(), sent) << "a listener hears every event";
  EXPECT_GE(g.host.key_events().size(), Host::KeyEventLogKeep);
  EXPECT_LE(g.host.key_events().size(), 2 * Host::KeyEventLogKeep);
  EXPECT_EQ(g.host.key_events().back().value, sent - 1);
  // Values count up from 0, so with 100 sent and 30 kept the oldest must be 70 and the newest 99.
  EXPECT_EQ(g.host.key_events().front().value, sent - uint32_t(g.host.key_events().size())) << "the latest, in order";
  g.gauge->kill();
}

TEST(Lifecycle, OneModuleFileIsInstalledOnce) {
  Loaded g("test_elements");
  // The fixture's own gauge already holds this module, so a second instance is refused on
  // construction, before any install call.
  EXPECT_THROW(GaugeInstance(g.host, *g.module), ModuleError);
}

}  // namespace
}  // namespace panel
