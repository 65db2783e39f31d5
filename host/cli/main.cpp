// The panel command: the interactive panel window, pictures and checks of
// gauge modules, and scripted probes of one gauge.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/compose/panel_session.h"
#include "host/draw/renderer.h"
#include "host/load/module_file.h"
#include "host/probe/probe.h"
#include "host/sanitizer_suppressions.h"
#include "host/window/window.h"
#include "host/window/window_cli.h"

namespace {

using panel::ModuleError;
using panel::ModuleFile;
using panel::ProbeError;

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadInput = 2;

void error_line(const std::string& message) { std::fprintf(stderr, "panel: %s\n", message.c_str()); }

std::string module_dir_or_default(const std::string& dir) { return dir.empty() ? panel::default_module_dir() : dir; }

int run_list(const std::string& dir_option) {
  const std::string dir = module_dir_or_default(dir_option);
  if (!std::filesystem::is_directory(dir)) {
    error_line(dir + ": no such module folder");
    return ExitBadInput;
  }
  auto files = panel::find_module_files(dir);
  std::printf("%-20s %-24s %7s %9s %10s %8s\n", "module", "gauge", "header", "width mm", "background", "bitmaps");
  int refused = 0;
  for (const std::string& path : files) {
    try {
      auto m = panel::open_tried_module(path);
      const auto size = m->background_size();
      const std::string bg = std::to_string(size.width) + " x " + std::to_string(size.height);
      std::printf("%-20s %-24s %7u %9u %10s %8zu\n", m->name().c_str(), ("\"" + std::string(m->gauge().gauge_name) + "\"").c_str(),
                  m->gauge().header_version, m->gauge().default_width_mm, bg.c_str(), m->bitmaps().size());
    } catch (const ModuleError& e) {
      error_line(e.what());
      ++refused;
    }
  }
  std::printf("%zu modules in %s", files.size() - size_t(refused), dir.c_str());
  if (refused) std::printf(", %d refused", refused);
  std::printf("\n");
  return ExitOk;
}

int run_check(const std::vector<std::string>& files) {
  int status = ExitOk;
  for (const std::string& path : files) {
    auto problems = panel::tried_problems(path);
    if (problems.empty()) {
      auto m = ModuleFile::open(path);
      std::printf("%s: ok: gauge \"%s\", header version %u, %zu elements, %zu bitmaps\n", path.c_str(), m->gauge().gauge_name,
                  m->gauge().header_version, m->elements().size(), m->bitmaps().size());
      continue;
    }
    status = ExitBadInput;
    for (const std::string& p : problems) error_line(path + ": " + p);
  }
  return status;
}

int run_probe_command(const panel::ProbeOptions& options) {
  try {
    panel::ProbeSession session(options);
    session.run_all();
    std::cout << session.report().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return ExitOk;
  } catch (const ModuleError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  }
  return ExitBadInput;
}

struct RenderOptions {
  panel::ProbeOptions probe;
  std::string layout;
  std::string scenario;
  double at_s = 0;
  std::string out = "gauge.png";
  double scale = 1.0;
  bool night = false;
  bool all = false;
  bool transparent = false;
};

// A sheet of every module found, each after its actions, side by side.
int render_all(const RenderOptions& o) {
  const std::string dir = module_dir_or_default(o.probe.module_dir);
  auto files = panel::find_module_files(dir);
  if (files.empty()) {
    error_line(dir + ": no module files to render");
    return ExitBadInput;
  }
  struct Shot {
    std::unique_ptr<panel::ProbeSession> session;
    std::unique_ptr<panel::GaugeRenderer> renderer;
  };
  std::vector<Shot> shots;
  for (const std::string& file : files) {
    try {
      panel::ProbeOptions p = o.probe;
      p.module = file;
      p.contained = true;
      auto session = std::make_unique<panel::ProbeSession>(p);
      session->run_all();
      if (session->gauge().failed()) continue;  // the host has told why, in one line
      auto renderer = std::make_unique<panel::GaugeRenderer>(session->module(), o.scale);
      shots.push_back({std::move(session), std::move(renderer)});
    } catch (const std::exception& e) {
      error_line(e.what());
    }
  }
  const int margin = int(std::lround(8 * o.scale));
  int width = margin, height = 0;
  for (auto& s : shots) {
    width += s.renderer->width_px() + margin;
    height = std::max(height, s.renderer->height_px());
  }
  height += 2 * margin;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
  cairo_paint(cr);
  int x = margin;
  for (auto& s : shots) {
    const int w = s.renderer->width_px(), h = s.renderer->height_px();
    cairo_save(cr);
    cairo_rectangle(cr, x, margin, w, h);
    cairo_clip(cr);
    if (!o.transparent) {
      cairo_set_source_rgb(cr, 0x2B / 255.0, 0x2D / 255.0, 0x30 / 255.0);
      cairo_paint(cr);
    }
    cairo_translate(cr, x, margin);
    s.renderer->draw(cr, s.session->gauge().display(), o.night ? panel::Lighting::Night : panel::Lighting::Day);
    cairo_restore(cr);
    x += w + margin;
  }
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, o.out.c_str());
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) {
    error_line(o.out + ": cannot write the picture");
    return ExitFailure;
  }
  std::printf("%zu gauges drawn into %s\n", shots.size(), std::filesystem::absolute(o.out).c_str());
  return ExitOk;
}

// The whole panel of a layout, as it stands at a moment of a scenario.
int render_panel(const RenderOptions& o) {
  try {
    panel::PanelSessionOptions so;
    so.module_dir = o.probe.module_dir;
    so.layout_path = o.layout;
    so.scenario_path = o.scenario;
    so.scale = o.scale;
    so.lighting = o.night ? panel::Lighting::Night : panel::Lighting::Day;
    // Bad actions are told before any work is done.
    panel::HostState scratch;
    panel::declare_variable_types(scratch.variables);
    for (const std::string& action : o.probe.actions)
      if (!panel::apply_state_action(scratch, action))
        throw panel::ProbeError("action \"" + action + "\": a whole panel takes set, fail, repair and select");
    panel::PanelSession session(so);
    session.run_until(o.at_s, panel::DefaultUpdateInterval_s);
    // Variables, failures and the selection as given, shown by one more update.
    if (!o.probe.actions.empty()) {
      for (const std::string& action : o.probe.actions) panel::apply_state_action(session.host().state(), action);
      session.view().update();
    }
    session.view().draw(true);
    const cairo_status_t status = cairo_surface_write_to_png(session.view().frame(), o.out.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
      error_line(o.out + ": cannot write the picture (" + cairo_status_to_string(status) + ")");
      return ExitFailure;
    }
    std::printf("the panel at %.2f s drawn into %s\n", o.at_s, std::filesystem::absolute(o.out).c_str());
    return ExitOk;
  } catch (const panel::LayoutError& e) {
    error_line(e.what());
  } catch (const panel::ScenarioError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  }
  return ExitBadInput;
}

int run_render(RenderOptions o) {
  if (!(o.scale > 0) || o.scale > 16) {
    error_line("--scale must be above 0 and at most 16");
    return ExitBadInput;
  }
  if (!(o.at_s >= 0) || o.at_s > 24 * 3600) {
    error_line("--at must be from 0 to 86400 seconds");
    return ExitBadInput;
  }
  if (o.all) return render_all(o);
  if (o.probe.module.empty()) return render_panel(o);
  if (!o.layout.empty() || !o.scenario.empty()) {
    error_line("render takes either a MODULE or --layout/--scenario, not both");
    return ExitBadInput;
  }
  try {
    // A headless picture runs the gauge contained, as the panel does.
    panel::ProbeOptions contained = o.probe;
    contained.contained = true;
    panel::ProbeSession session(contained);
    session.run_all();
    if (session.gauge().failed()) return ExitFailure;  // the host has told why, in one line
    std::string error;
    if (!panel::write_gauge_png(session.module(), session.gauge().display(), o.scale,
                                o.night ? panel::Lighting::Night : panel::Lighting::Day, o.transparent ? -1 : 0x2B2D30, o.out, error)) {
      error_line(error);
      return ExitFailure;
    }
    std::printf("%s drawn into %s\n", session.module().name().c_str(), std::filesystem::absolute(o.out).c_str());
    return ExitOk;
  } catch (const ModuleError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  }
  return ExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The instrument panel of a twin-engine jet: the panel window, gauge pictures, module checks and probes."};
  app.require_subcommand(0, 1);
  std::string module_dir;
  app.add_option("--modules", module_dir, "Folder of the module files (default: $PANEL_MODULE_DIR, or 'modules' beside this program)");

  panel::WindowOptions window_options;
  auto* run = app.add_subcommand("run", "Open the panel window (the default): all gauges, the default layout and the demo flight");
  panel::add_window_options(*run, window_options);
  run->footer(panel::WindowKeyHelp);
  app.footer(std::string("With no subcommand the panel window opens, as 'panel run'.\n\n") + panel::WindowKeyHelp);

  auto* list = app.add_subcommand("list", "List the modules found, with gauge name, header version, width, background size and bitmaps");

  std::vector<std::string> check_files;
  auto* check = app.add_subcommand("check", "Check module files: exports, declarations and bitmaps; report each problem");
  check->add_option("FILE", check_files, "Module files to check")->required();

  panel::ProbeOptions probe_options;
  auto* probe = app.add_subcommand("probe", "Load one module, perform the actions given, and print JSON of what the gauge shows");
  probe->add_option("MODULE", probe_options.module, "A deliverable's name (found in the module folder) or a path to a module file")->required();
  probe->add_flag("--systems", probe_options.systems, "Let the simulated aircraft answer key events (otherwise variables hold exactly what was set)");
  probe->add_option("--do", probe_options.actions,
                    "Actions, in order: set:TOKEN=VALUE, fail:KEY, repair:KEY, select:ID, update[:N], dt:SECONDS, click:X,Y, hold:X,Y,SECONDS");

  RenderOptions render_options;
  auto* render = app.add_subcommand("render",
                                    "Draw one gauge after the actions given, or the whole panel of a layout at a moment of a "
                                    "scenario, into a PNG");
  render->add_option("MODULE", render_options.probe.module,
                     "A deliverable's name or a path to a module file (none: the whole panel)");
  render->add_option("--layout", render_options.layout, "Panel layout file (default: the shipped default layout)");
  render->add_option("--scenario", render_options.scenario, "Flight scenario file to play before drawing");
  render->add_option("--at", render_options.at_s, "Seconds of the scenario (or of host time) to run first (default 0)");
  render->add_flag("--all", render_options.all, "Draw every module found, side by side");
  render->add_flag("--systems", render_options.probe.systems, "Let the simulated aircraft answer key events and give its parked values");
  render->add_option("--do", render_options.probe.actions,
                     "Actions, as for probe; for the whole panel set, fail, repair and select, applied at --at");
  render->add_flag("--night", render_options.night, "Night lighting: the panel dark, luminous parts lit by the panel lights");
  render->add_option("--scale", render_options.scale, "Device pixels per gauge pixel (default 1)");
  render->add_option("--out", render_options.out, "The PNG file to write (default gauge.png)");
  render->add_flag("--transparent", render_options.transparent, "Leave what the gauge does not draw transparent");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    error_line(e.what());
    return ExitBadInput;
  }
  probe_options.module_dir = module_dir;
  render_options.probe.module_dir = module_dir;

  window_options.module_dir = module_dir;
  if (*list) return run_list(module_dir);
  if (*check) return run_check(check_files);
  if (*probe) return run_probe_command(probe_options);
  if (*render) return run_render(render_options);
  return panel::run_window(window_options);
}
