// Scratch folders of a test process, removed when the process ends, so that
// thousands of test runs leave nothing behind in the temporary folder. Set
// PANEL_KEEP_TEST_FILES to keep them for a look after a failure.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace panel::test {

inline void remove_when_the_test_ends(const std::string& folder) {
  struct Folders {
    std::vector<std::string> paths;
    ~Folders() {
      if (std::getenv("PANEL_KEEP_TEST_FILES")) return;
      for (const std::string& p : paths) {
        std::error_code ignored;
        std::filesystem::remove_all(p, ignored);
      }
    }
  };
  static Folders folders;
  folders.paths.push_back(folder);
}

}  // namespace panel::test
