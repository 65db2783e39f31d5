// The module watcher follows a module file that is a symbolic link to the
// file it names: a rebuild writing that file, or moving a new one into its
// place, counts as the link's module replaced; so does the link made anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/compose/module_watcher.h"
#include "support.h"

namespace panel {
namespace {

namespace fs = std::filesystem;

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Folders {
  std::string modules, build;
  Folders() {
    const std::string dir = test::temp_dir();
    modules = dir + "/modules";
    build = dir + "/build";
    fs::create_directories(modules);
    fs::create_directories(build);
  }
};

TEST(ModuleWatcher, AModuleThatIsALinkIsReplacedWhenTheFileItNamesIsWrittenOrMovedIntoPlace) {
  Folders f;
  write_file(f.build + "/gauge.so", "first");
  write_file(f.build + "/unrelated.so", "first");
  fs::create_symlink(f.build + "/gauge.so", f.modules + "/gauge.so");
  ModuleWatcher watcher({f.modules});
  ASSERT_TRUE(watcher.watching());
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{});

  write_file(f.build + "/gauge.so", "rebuilt in place");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{f.modules + "/gauge.so"});

  write_file(f.build + "/gauge.so.new", "rebuilt beside and moved");
  fs::rename(f.build + "/gauge.so.new", f.build + "/gauge.so");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{f.modules + "/gauge.so"});

  write_file(f.build + "/unrelated.so", "no link names it");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{});
}

TEST(ModuleWatcher, ALinkMadeOrPointedElsewhereIsFollowedFromThenOn) {
  Folders f;
  write_file(f.build + "/first.so", "1");
  write_file(f.build + "/second.so", "2");
  ModuleWatcher watcher({f.modules});
  fs::create_symlink(f.build + "/first.so", f.modules + "/gauge.so");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{f.modules + "/gauge.so"}) << "a link made";
  write_file(f.build + "/first.so", "1 again");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{f.modules + "/gauge.so"});

  // Pointed elsewhere the way `ln -sf` does it: a new link moved over the old.
  fs::create_symlink(f.build + "/second.so", f.modules + "/gauge.so.tmp");
  fs::rename(f.modules + "/gauge.so.tmp", f.modules + "/gauge.so");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{f.modules + "/gauge.so"});
  write_file(f.build + "/first.so", "no longer named");
  write_file(f.build + "/second.so", "2 again");
  EXPECT_EQ(watcher.replaced(), std::vector<std::string>{f.modules + "/gauge.so"});
}

}  // namespace
}  // namespace panel
