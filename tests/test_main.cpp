// The main of every test program: points the host at the modules this build
// made (unless the environment already names a folder), then runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/sanitizer_suppressions.h"

int main(int argc, char** argv) {
  setenv("PANEL_MODULE_DIR", PANEL_BUILT_MODULE_DIR, 0);
  setenv("PANEL_TEST_MODULE_DIR", PANEL_BUILT_TEST_MODULE_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
