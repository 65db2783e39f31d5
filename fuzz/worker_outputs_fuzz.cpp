// Arbitrary bytes as a contained gauge's response, read as the host reads
// what a worker hands back and checked against the element descriptions of
// every shipped module (taken once at start by opening the built modules of
// $PANEL_MODULE_DIR in this process). A response that passes the check is
// then used as the host uses one: its display drawn from within its declared
// bounds, its mouse areas routed, its warnings made printable. Whatever the bytes, nothing
// may loop, read out of range or overflow; and what passes must hold what
// the check promises.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "host/contain/protocol.h"
#include "host/draw/renderer.h"
#include "host/evaluate/bounded_log.h"
#include "host/sanitizer_suppressions.h"

namespace {

std::vector<std::unique_ptr<panel::ModuleFile>> modules;
std::vector<std::unique_ptr<panel::GaugeRenderer>> renderers;
cairo_surface_t* surface = nullptr;

void route(const std::vector<panel::ResolvedArea>& areas) {
  panel::MouseRouter router;
  router.set_areas(areas);
  const int n = int(router.areas().size());
  for (double x : {0.5, 10.0, 25.0, 60.0})
    for (double y : {0.5, 10.0, 25.0, 60.0}) {
      const int at = router.area_at(x, y);
      if (at < -1 || at >= n) std::abort();
      router.clickable_at(x, y);
      router.help_id_at(x, y);
      router.cursor_at(x, y);
    }
}

// What the check promises of a display that passed it.
void expect_within_descriptions(const panel::GaugeOutputs& o, const std::vector<panel::ElementDescription>& elements) {
  if (!o.display_included) return;
  if (o.display.size() != elements.size()) std::abort();
  for (size_t i = 0; i < elements.size(); ++i) {
    const panel::ElementDisplay& d = o.display[i];
    const panel::ElementDescription& e = elements[i];
    if (d.kind != e.kind || d.index != e.index || d.parent != e.parent) std::abort();
    if (!std::isfinite(d.angle_deg) || d.angle_deg < 0 || d.angle_deg >= 360) std::abort();
    if (d.state && (*d.state < 0 || uint32_t(*d.state) >= e.state_count)) std::abort();
    if (d.text.size() > e.string.max_chars) std::abort();
    for (auto [first, last] : d.highlight)
      if (first < 0 || last < first || size_t(last) >= d.text.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = panel::default_module_dir();
  for (const std::string& path : panel::find_module_files(dir)) {
    modules.push_back(panel::ModuleFile::open(path));
    renderers.push_back(std::make_unique<panel::GaugeRenderer>(*modules.back(), 1.0));
  }
  std::fprintf(stderr, "worker_outputs: the descriptions of %zu modules in %s\n", modules.size(), dir.c_str());
  if (modules.empty()) std::abort();
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel::GaugeOutputs o;
  const bool read = panel::read_outputs(std::string_view(reinterpret_cast<const char*>(data), size), o);
  // The router holds whatever areas it is given, checked or not.
  route(o.mouse_areas);
  if (!read) return 0;
  for (size_t m = 0; m < modules.size(); ++m) {
    const auto& elements = modules[m]->descriptions();
    if (!panel::contain::check_outputs(o, elements).empty()) continue;
    expect_within_descriptions(o, elements);
    if (o.display_included) {
      // Drawn into a small picture: only what lies in its corner is painted.
      cairo_t* cr = cairo_create(surface);
      cairo_rectangle(cr, 0, 0, 8, 8);
      cairo_clip(cr);
      renderers[m]->draw(cr, o.display, panel::Lighting::Day);
      if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) std::abort();
      cairo_destroy(cr);
    }
  }
  for (const std::string& w : o.warnings) {
    const std::string shown = panel::printable(w, panel::contain::MaxWarningBytes);
    if (shown.size() > panel::contain::MaxWarningBytes) std::abort();
    for (const char c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
