// Every module that is built, under hostile values on every token it reads.
#include "tests/hostile_values.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/failure_keys.h"
#include "host/load/module_file.h"

namespace {

// Stems serve both as the module names handed to ProbeSession and as test name suffixes, so a path
// ending in "foo.so" becomes "foo".
std::vector<std::string> built_modules() {
  std::vector<std::string> names;
  for (const std::string& path : panel::find_module_files(panel::default_module_dir()))
    names.push_back(std::filesystem::path(path).stem().string());
  return names;
}

class HostileValues : public testing::TestWithParam<std::string> {};

// The two failures are raised and repaired again in each round that sets all tokens at once; the
// rounds with one token alone run without them.
TEST_P(HostileValues, LeaveEveryElementInADefinedState) {
  const auto tokens = panel::test::expect_defined_under_hostile_values(
      GetParam(), {frame::failure_key::PowerLost, frame::failure_key::AnnunciatorPower});
  EXPECT_FALSE(tokens.empty()) << "a gauge reads at least one token";
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltModule, HostileValues, testing::ValuesIn(built_modules()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
