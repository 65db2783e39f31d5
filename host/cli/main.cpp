// The panel command: the interactive panel window, pictures and checks of
// gauge modules, and scripted probes of one gauge.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/compose/panel_session.h"
#include "host/draw/renderer.h"
#include "host/load/module_file.h"
#include "host/load/regular_file.h"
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
// What a single gauge's picture shows around the gauge: the panel's paint.
constexpr uint32_t GaugeBackdropRgb = 0x2B2D30;

// Control characters in names from files or arguments are written out, so
// that every message stays one line.
void error_line(const std::string& message) { std::fprintf(stderr, "panel: %s\n", panel::one_line(message).c_str()); }

std::string module_dir_or_default(const std::string& dir) { return dir.empty() ? panel::default_module_dir() : dir; }

// Tells why the module folder cannot be used; true when it can.
bool usable_module_dir(const std::string& dir) {
  if (const std::string problem = panel::module_folder_problem(dir); !problem.empty()) {
    error_line(dir + ": " + problem);
    return false;
  }
  return true;
}

std::string absolute_or_as_given(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

int run_list(const std::string& dir_option) {
  const std::string dir = module_dir_or_default(dir_option);
  if (!usable_module_dir(dir)) return ExitBadInput;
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
  bool at_given = false;
};

std::string format_scale(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", scale);
  return text;
}

// Why one gauge at this scale would be too large a picture: its background
// or any bitmap prepared at the scale.
std::string gauge_picture_problem(const ModuleFile& m, double scale) {
  const frame::Size bg = m.background_size();
  if (std::string p = panel::picture_size_problem(bg.width * scale, bg.height * scale); !p.empty()) return p;
  for (const auto& [id, bitmap] : m.bitmaps())
    if (std::string p = panel::picture_size_problem(bitmap.width * scale, bitmap.height * scale); !p.empty())
      return "bitmap " + panel::hex_id(id) + " would be " + p;
  return "";
}

// A sheet of every module found, each after its actions, side by side.
int render_all(const RenderOptions& o) {
  const std::string dir = module_dir_or_default(o.probe.module_dir);
  if (!usable_module_dir(dir)) return ExitBadInput;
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
      auto session = std::make_unique<panel::ProbeSession>(p);
      if (std::string problem = gauge_picture_problem(session->module(), o.scale); !problem.empty()) {
        error_line("--scale " + format_scale(o.scale) + ": " + session->module().name() + " would be " + problem);
        continue;
      }
      session->run_all();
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
  if (const std::string problem = panel::picture_size_problem(width, height); !problem.empty()) {
    error_line("--scale " + format_scale(o.scale) + ": the sheet of every module would be " + problem);
    return ExitBadInput;
  }
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
  cairo_paint(cr);
  const panel::Lighting lighting = o.night ? panel::Lighting::Night : panel::Lighting::Day;
  if (lighting == panel::Lighting::Night) panel::darken_for_night(cr);
  int x = margin;
  for (auto& s : shots) {
    const int w = s.renderer->width_px(), h = s.renderer->height_px();
    cairo_save(cr);
    cairo_rectangle(cr, x, margin, w, h);
    cairo_clip(cr);
    if (!o.transparent) {
      cairo_set_source_rgb(cr, (GaugeBackdropRgb >> 16) / 255.0, ((GaugeBackdropRgb >> 8) & 0xFF) / 255.0,
                           (GaugeBackdropRgb & 0xFF) / 255.0);
      cairo_paint(cr);
      if (lighting == panel::Lighting::Night) panel::darken_for_night(cr);
    }
    cairo_translate(cr, x, margin);
    s.renderer->draw(cr, s.session->gauge().display(), lighting);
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
  std::printf("%zu gauges drawn into %s\n", shots.size(), absolute_or_as_given(o.out).c_str());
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
    std::printf("the panel at %.2f s drawn into %s\n", o.at_s, absolute_or_as_given(o.out).c_str());
    return ExitOk;
  } catch (const panel::LayoutError& e) {
    error_line(e.what());
  } catch (const panel::ScenarioError& e) {
    error_line(e.what());
  } catch (const ModuleError& e) {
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
  // Every option is used by the form chosen, or refused: none is ignored.
  const bool whole_panel = !o.all && o.probe.module.empty();
  const char* refused = nullptr;
  if (o.all && !o.probe.module.empty()) refused = "render takes either a MODULE or --all, not both";
  else if (o.all && (!o.layout.empty() || !o.scenario.empty())) refused = "render --all draws every module; it takes no --layout or --scenario";
  else if (!o.all && !whole_panel && (!o.layout.empty() || !o.scenario.empty()))
    refused = "render takes either a MODULE or --layout/--scenario, not both";
  else if (!whole_panel && o.at_given)
    refused = "--at belongs to the whole panel (--layout, --scenario); one gauge runs its --do actions (update, dt)";
  else if (whole_panel && o.probe.systems) refused = "--systems belongs to one gauge: the whole panel always flies the simulated aircraft";
  else if (whole_panel && o.transparent) refused = "--transparent belongs to one gauge or --all: the whole panel is opaque";
  if (refused) {
    error_line(refused);
    return ExitBadInput;
  }
  if (o.all) return render_all(o);
  if (whole_panel) return render_panel(o);
  try {
    panel::ProbeSession session(o.probe);
    if (std::string problem = gauge_picture_problem(session.module(), o.scale); !problem.empty()) {
      error_line("--scale " + format_scale(o.scale) + ": " + session.module().name() + " would be " + problem);
      return ExitBadInput;
    }
    session.run_all();
    std::string error;
    if (!panel::write_gauge_png(session.module(), session.gauge().display(), o.scale,
                                o.night ? panel::Lighting::Night : panel::Lighting::Day, o.transparent ? -1 : int64_t(GaugeBackdropRgb), o.out, error)) {
      error_line(error);
      return ExitFailure;
    }
    std::printf("%s drawn into %s\n", session.module().name().c_str(), absolute_or_as_given(o.out).c_str());
    return ExitOk;
  } catch (const ModuleError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  }
  return ExitBadInput;
}

// Whether a window can be opened: a display is named, or SDL is told
// which video driver to use.
bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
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
  render_options.at_given = render->count("--at") > 0;

  window_options.module_dir = module_dir;
  if (*list) return run_list(module_dir);
  if (*check) return run_check(check_files);
  if (*probe) return run_probe_command(probe_options);
  if (*render) return run_render(render_options);
  if (!usable_module_dir(module_dir_or_default(module_dir))) return ExitBadInput;
  if (!has_display()) {
    error_line(
        "no display to open the panel window on (neither DISPLAY nor WAYLAND_DISPLAY is set); draw the panel headless "
        "instead: panel render [--scenario FILE --at SECONDS] --out FILE.png");
    return ExitFailure;
  }
  return panel::run_window(window_options);
}
