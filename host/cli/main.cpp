// The panel command: the interactive panel window, pictures and checks of
// gauge modules, and scripted probes of one gauge.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "host/cli/command_line.h"
#include "host/cli/module_findings.h"
#include "host/compose/panel_session.h"
#include "host/draw/png_file.h"
#include "host/contain/described_module.h"
#include "host/draw/renderer.h"
#include "host/evaluate/resource_shortage.h"
#include "host/flightgear/flightgear_source.h"
#include "host/flightgear/live_probe.h"
#include "host/flightgear/protocol.h"
#include "host/load/module_file.h"
#include "host/load/regular_file.h"
#include "host/probe/probe.h"
#include "host/sanitizer_suppressions.h"
#include "host/window/window.h"

namespace {

using panel::ModuleError;
using panel::ModuleRecord;
using panel::ProbeError;

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadInput = 2;
// What a single gauge's picture shows around the gauge: the panel's paint.
constexpr uint32_t GaugeBackdropRgb = 0x2B2D30;

// A command that had to refuse gauges for want of resources (descriptors,
// processes, memory) did less than it was asked: once it has done what it
// could, it ends with a runtime failure, each refusal told on its own line.
int unless_short_of_resources(int status) { return status == ExitOk && panel::resource_shortages() > 0 ? ExitFailure : status; }
// The status of a command that could not go on: a shortage is no bad input.
int bad_input_or_shortage() { return panel::resource_shortages() > 0 ? ExitFailure : ExitBadInput; }

// Control characters in names from files or arguments are written out, so
// that every message stays one line.
void error_line(const std::string& message) { std::fprintf(stderr, "panel: %s\n", panel::one_line(message).c_str()); }

// The lighting a picture is drawn in: day, or night with the flood light.
panel::Lighting render_lighting(const panel::RenderOptions& o) { return panel::Lighting::at(o.night, o.night_flood); }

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

// Describes modules by workers of their own, a few at a time side by side,
// and hands each to `each` in order (null with its problems when refused).
// No module is opened in this process.
void describe_each(const std::vector<std::string>& files,
                   const std::function<void(const std::string&, const panel::DescribedModule*, const std::vector<std::string>&)>& each) {
  constexpr size_t InFlight = 8;
  std::vector<std::unique_ptr<panel::PendingModule>> pending;
  size_t next = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    while (next < files.size() && next < i + InFlight) pending.push_back(std::make_unique<panel::PendingModule>(files[next++], false));
    panel::PendingModule& p = *pending[i];
    p.wait();
    auto m = p.take_module();
    each(files[i], m.get(), p.problems());
    pending[i].reset();
  }
}

int run_list(const std::string& dir_option) {
  const std::string dir = module_dir_or_default(dir_option);
  if (!usable_module_dir(dir)) return ExitBadInput;
  auto files = panel::find_module_files(dir);
  std::printf("%-20s %-24s %7s %9s %10s %8s\n", "module", "gauge", "header", "width mm", "background", "bitmaps");
  int refused = 0;
  describe_each(files, [&](const std::string& path, const panel::DescribedModule* m, const std::vector<std::string>& problems) {
    if (!m) {
      error_line(panel::refusal_message(path, problems));
      ++refused;
      return;
    }
    const auto size = m->background_size();
    const std::string bg = std::to_string(size.width) + " x " + std::to_string(size.height);
    std::printf("%-20s %-24s %7u %9u %10s %8zu\n", m->name().c_str(), ("\"" + panel::one_line(m->gauge_name()) + "\"").c_str(),
                m->header_version(), m->default_width_mm(), bg.c_str(), m->bitmaps().size());
  });
  std::printf("%zu modules in %s", files.size() - size_t(refused), dir.c_str());
  if (refused) std::printf(", %d refused", refused);
  std::printf("\n");
  return unless_short_of_resources(ExitOk);
}

int run_check(const std::vector<std::string>& files, bool strict) {
  int status = ExitOk;
  describe_each(files, [&](const std::string& path, const panel::DescribedModule* m, const std::vector<std::string>& problems) {
    if (m) {
      const std::vector<std::string> findings = panel::module_findings(*m);
      std::printf("%s: %s: gauge \"%s\", header version %u, %zu elements, %zu bitmaps\n", path.c_str(),
                  findings.empty() ? "ok" : strict ? "refused" : "ok with warnings", panel::one_line(m->gauge_name()).c_str(),
                  m->header_version(), m->element_count(), m->bitmaps().size());
      // Warnings, one line each; under --strict they refuse the module.
      for (const std::string& f : findings) error_line(path + ": " + (strict ? "" : "warning: ") + f);
      if (strict && !findings.empty() && status == ExitOk) status = ExitBadInput;
      return;
    }
    // A file that could not be tried for want of resources is no bad file.
    status = panel::resource_shortages() > 0 ? ExitFailure : status == ExitFailure ? status : ExitBadInput;
    for (const std::string& p : problems) error_line(path + ": " + p);
  });
  return status;
}

int run_probe_command(const panel::ProbeOptions& options) {
  try {
    panel::ProbeSession session(options);
    session.run_all();
    std::cout << session.report().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    // A gauge that stopped has said why on stderr (the host's one line); its report says what was seen before.
    return unless_short_of_resources(session.gauge().failed() ? ExitFailure : ExitOk);
  } catch (const ModuleError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  }
  return bad_input_or_shortage();
}

// The placed gauges as FlightGear's live lines show them.
int run_live_probe_command(const std::string& module_dir, const panel::LiveProbeOptions& o) {
  const panel::flightgear::LiveProbeRequest request{.module_dir = module_dir, .layout = o.layout, .link = o.link, .gauges = o.gauges,
                                                    .for_s = o.for_s, .every_s = o.every_s, .wait_s = o.wait_s};
  return panel::flightgear::run_live_probe(request, std::cout, error_line);
}

using panel::RenderOptions;

std::string format_scale(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", scale);
  return text;
}

// Why one gauge at this scale would be too large a picture: its background
// or any bitmap prepared at the scale.
std::string gauge_picture_problem(const ModuleRecord& m, double scale) {
  const frame::Size bg = m.background_size();
  if (std::string p = panel::picture_size_problem(bg.width * scale, bg.height * scale); !p.empty()) return p;
  for (const auto& [id, bitmap] : m.bitmaps())
    if (std::string p = panel::picture_size_problem(bitmap.width * scale, bitmap.height * scale); !p.empty())
      return "bitmap " + panel::hex_id(id) + " would be " + p;
  return "";
}

using panel::ProtocolOptions;

// Writes the protocol file FlightGear reads and prints the fgfs options that go with it.
int run_flightgear_protocol(const ProtocolOptions& o) {
  try {
    const auto mapping = panel::flightgear::load_mapping(o.mapping, o.aircraft);
    const std::string out = o.out.empty() ? mapping.protocol_name + ".xml" : o.out;
    FILE* f = std::fopen(out.c_str(), "wb");
    const std::string xml = panel::flightgear::protocol_xml(mapping);
    if (!f || std::fwrite(xml.data(), 1, xml.size(), f) != xml.size() || std::fclose(f) != 0) {
      error_line(out + ": cannot write the protocol file");
      return ExitFailure;
    }
    const int udp_port = o.udp_port > 0 ? o.udp_port : mapping.udp_port;
    const int telnet_port = o.telnet_port > 0 ? o.telnet_port : mapping.telnet_port;
    std::printf("protocol '%s' (%zu properties, signature %s, from %s) written into %s\n", mapping.protocol_name.c_str(),
                mapping.fields.size(), mapping.signature.c_str(), mapping.origin.c_str(), std::filesystem::absolute(out).c_str());
    std::printf("it belongs in FlightGear's Protocol folder (FG_ROOT/Protocol/%s.xml); then start FlightGear with\n",
                mapping.protocol_name.c_str());
    std::printf("  fgfs %s\n", panel::flightgear::fgfs_options(mapping, o.address, udp_port, telnet_port).c_str());
    std::printf("and the panel with\n  panel run %s\n", panel::flightgear::panel_options(o.mapping, o.aircraft, o.address, udp_port, telnet_port).c_str());
    return ExitOk;
  } catch (const panel::flightgear::MappingError& e) {
    error_line(e.what());
    return ExitBadInput;
  }
}

// A sheet of every module found, each after its actions, side by side.
int render_all(const panel::RenderOptions& o) {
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
      p.contained = true;
      auto session = std::make_unique<panel::ProbeSession>(p);
      if (std::string problem = gauge_picture_problem(session->record(), o.scale); !problem.empty()) {
        error_line("--scale " + format_scale(o.scale) + ": " + session->record().name() + " would be " + problem);
        continue;
      }
      session->run_all();
      if (session->gauge().failed()) continue;  // the host has told why, in one line
      auto renderer = std::make_unique<panel::GaugeRenderer>(session->record(), o.scale);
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
  const panel::Lighting lighting = render_lighting(o);
  panel::darken_for_night(cr, lighting);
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
      panel::darken_for_night(cr, lighting);
    }
    cairo_translate(cr, x, margin);
    s.renderer->draw(cr, s.session->gauge().display(), lighting);
    cairo_restore(cr);
    x += w + margin;
  }
  cairo_destroy(cr);
  const std::string written = panel::write_png_file(sheet, o.out);
  cairo_surface_destroy(sheet);
  if (!written.empty()) {
    error_line(o.out + ": " + written);
    return ExitFailure;
  }
  std::printf("%zu gauges drawn into %s\n", shots.size(), absolute_or_as_given(o.out).c_str());
  return unless_short_of_resources(ExitOk);
}

// The whole panel of a layout, as it stands at a moment of a scenario.
int render_panel(const panel::RenderOptions& o) {
  try {
    panel::PanelSessionOptions so;
    so.module_dir = o.probe.module_dir;
    so.layout_path = o.layout;
    so.scenario_path = o.scenario;
    so.scale = o.scale;
    so.lighting = render_lighting(o);
    // Bad actions are told before any work is done.
    panel::HostState scratch;
    panel::declare_variable_types(scratch.variables);
    for (const std::string& action : o.probe.actions)
      if (!panel::apply_state_action(scratch, action))
        throw panel::ProbeError("action \"" + action + "\": a whole panel takes set, fail, repair and select");
    panel::flightgear::FlightGearSource* fg = nullptr;
    if (o.flightgear) {
      const panel::flightgear::FlightGearOptions fo = panel::flightgear::source_options(o.flightgear_link);
      so.scenario_path.clear();
      so.make_source = [fo, &fg] {
        auto source = panel::flightgear::make_flightgear_source(fo);
        fg = source.get();
        return std::unique_ptr<panel::Systems>(std::move(source));
      };
    }
    panel::PanelSession session(so);
    if (fg) {
      if (const std::string problem = panel::flightgear::wait_for_first_line(*fg, o.flightgear_wait_s); !problem.empty()) {
        error_line(problem);
        return ExitFailure;
      }
      session.step(panel::DefaultUpdateInterval_s);
    }
    session.run_until(o.at_s, panel::DefaultUpdateInterval_s);
    // Variables, failures and the selection as given, shown by one more update.
    if (!o.probe.actions.empty()) {
      for (const std::string& action : o.probe.actions) panel::apply_state_action(session.host().state(), action);
      session.view().update();
    }
    session.view().draw(true);
    if (const std::string written = panel::write_png_file(session.view().frame(), o.out); !written.empty()) {
      error_line(o.out + ": " + written);
      return ExitFailure;
    }
    std::printf("the panel at %.2f s drawn into %s\n", o.at_s, absolute_or_as_given(o.out).c_str());
    return unless_short_of_resources(ExitOk);
  } catch (const panel::LayoutError& e) {
    error_line(e.what());
  } catch (const panel::ScenarioError& e) {
    error_line(e.what());
  } catch (const ModuleError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  } catch (const panel::flightgear::MappingError& e) {
    error_line(e.what());
  } catch (const panel::flightgear::LinkError& e) {
    error_line(e.what());
    return ExitFailure;
  }
  return ExitBadInput;
}

int run_render(const panel::RenderOptions& o) {
  // A picture that could not be written is told before any work is done.
  if (const std::string problem = panel::output_file_problem(o.out); !problem.empty()) {
    error_line("--out " + o.out + ": " + problem);
    return ExitBadInput;
  }
  if (o.all) return render_all(o);
  if (o.probe.module.empty()) return render_panel(o);
  try {
    // A headless picture runs the gauge contained, as the panel does.
    panel::ProbeOptions contained = o.probe;
    contained.contained = true;
    panel::ProbeSession session(contained);
    if (std::string problem = gauge_picture_problem(session.record(), o.scale); !problem.empty()) {
      error_line("--scale " + format_scale(o.scale) + ": " + session.record().name() + " would be " + problem);
      return ExitBadInput;
    }
    session.run_all();
    if (session.gauge().failed()) return ExitFailure;  // the host has told why, in one line
    std::string error;
    if (!panel::write_gauge_png(session.record(), session.gauge().display(), o.scale,
                                render_lighting(o), o.transparent ? -1 : int64_t(GaugeBackdropRgb), o.out, error)) {
      error_line(error);
      return ExitFailure;
    }
    std::printf("%s drawn into %s\n", session.record().name().c_str(), absolute_or_as_given(o.out).c_str());
    return unless_short_of_resources(ExitOk);
  } catch (const ModuleError& e) {
    error_line(e.what());
  } catch (const ProbeError& e) {
    error_line(e.what());
  }
  return bad_input_or_shortage();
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
  panel::CommandLine line;
  if (const int status = line.parse(argc, argv, std::cout, std::cerr); status != panel::CommandLine::Proceed) return status;
  using Command = panel::CommandLine::Command;
  switch (line.command) {
    case Command::List: return run_list(line.module_dir);
    case Command::Check: return run_check(line.check_files, line.check_strict);
    case Command::Probe:
      if (line.live_probe.on) return run_live_probe_command(line.module_dir, line.live_probe);
      return run_probe_command(line.probe);
    case Command::Render: return run_render(line.render);
    case Command::FlightgearProtocol: return run_flightgear_protocol(line.protocol);
    case Command::NewGauge: return panel::run_new_gauge(line.new_gauge);
    case Command::Tokens: return panel::run_tokens(line.tokens);
    case Command::Serve: return panel::serve::run_serve(line.serve);
    case Command::Window: break;
  }
  if (!usable_module_dir(module_dir_or_default(line.module_dir))) return ExitBadInput;
  if (!has_display()) {
    error_line(
        "no display to open the panel window on (neither DISPLAY nor WAYLAND_DISPLAY is set); draw the panel headless "
        "instead: panel render [--scenario FILE --at SECONDS] --out FILE.png");
    return ExitFailure;
  }
  return panel::run_window(line.window);
}
