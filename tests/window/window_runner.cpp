// A program that only opens the panel window, with the window's own options:
// what the tests start under a virtual display.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "host/sanitizer_suppressions.h"
#include "host/window/window.h"
#include "host/window/window_cli.h"

int main(int argc, char** argv) {
  CLI::App app{"The panel window, for tests"};
  panel::WindowOptions options;
  panel::add_window_options(app, options, true);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "panel: %s\n", e.what());
    return 2;
  }
  return panel::run_window(options);
}
