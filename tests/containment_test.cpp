// Containment: every gauge gives the same report whether its module runs in
// this process or in a worker of its own, and a gauge whose routine crashes
// or never returns is stopped alone, saying which routine and why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "host/compose/panel_session.h"
#include "host/probe/probe.h"
#include "hostile_values.h"
#include "support.h"

namespace panel {
namespace {

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A session that works the whole gauge: its tokens at several values, every
// failure key its elements name, the selection, and a press on every area.
std::vector<std::string> working_actions(const std::string& file) {
  ProbeOptions o{.module = file};
  ProbeSession first(o);
  first.run_all();
  std::vector<std::string> actions{"update:2"};
  int n = 0;
  for (uint32_t token : test::tokens_read(first)) {
    const bool raw = first.host().state().variables.type_of(token) == VarType::Integer;
    actions.push_back("set:" + std::to_string(token) + "=" + std::to_string(++n * 37 % 250) + (raw ? "" : ".25"));
  }
  actions.push_back("update:3");
  std::set<uint32_t> keys;
  for (const ElementInfo& info : first.module().elements())
    if (info.element->failure_list)
      for (const frame::FailureRecord* r = info.element->failure_list; r->key != 0; ++r) keys.insert(r->key);
  for (uint32_t key : keys) actions.push_back("fail:" + std::to_string(key));
  actions.push_back("update");
  for (uint32_t key : keys) actions.push_back("repair:" + std::to_string(key));
  actions.push_back("select:1");
  actions.push_back("update:2");
  for (const ResolvedArea& a : first.gauge().mouse().areas()) {
    if (!a.child) continue;
    const std::string at = std::to_string(a.x + a.width / 2) + "," + std::to_string(a.y + a.height / 2);
    actions.push_back("click:" + at);
    actions.push_back("update");
    if (a.repeats()) actions.push_back("hold:" + at + ",1");
  }
  actions.push_back("dt:0.5");
  actions.push_back("update:4");
  return actions;
}

class EveryModule : public testing::TestWithParam<std::string> {};

TEST_P(EveryModule, GivesTheSameReportContainedAsInProcess) {
  const std::string file = GetParam();
  const std::vector<std::string> actions = working_actions(file);
  for (bool systems : {false, true}) {
    ProbeOptions here{.module = file, .systems = systems, .actions = actions};
    ProbeOptions contained = here;
    contained.contained = true;
    EXPECT_EQ(run_probe(contained).dump(1), run_probe(here).dump(1)) << (systems ? "with systems" : "without systems");
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, EveryModule, testing::ValuesIn(find_module_files(test::module_dir())),
                         [](const testing::TestParamInfo<std::string>& info) { return stem(info.param); });

}  // namespace
}  // namespace panel
