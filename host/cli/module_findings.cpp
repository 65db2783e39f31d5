/*
 * Builds one list of findings from a module's declared data: the findings it already carries come
 * first, then unknown tokens, then mouse area problems. Both checks only append to the shared
 * vector, so that order holds and an empty result means nothing was found.
 */
#include "module_findings.h"

#include <algorithm>
#include <cstdio>

#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/input/tooltips.h"
#include "host/load/hex_id.h"

namespace panel {

namespace {

std::string box_text(double x, double y, double w, double h) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g x %g)", x, y, w, h);
  return buf;
}

// The declared mouse areas resolved to gauge pixels, as the host resolves
// them (host/input/mouse.h): an empty box is its parent's, a parent's box is
// measured from the gauge's top-left, a child's from its parent's.
void check_mouse_areas(const DescribedModule& m, std::vector<std::string>& out) {
  const frame::Size gauge = m.background_size();
  struct Box {
    double x, y, w, h;
  };
  // Parents still open, innermost last. Their boxes are already in gauge pixels, so a child adds
  // one offset however deep it is nested.
  std::vector<Box> parents;
  const auto& areas = m.declared_mouse_areas();
  for (size_t i = 0; i < areas.size(); ++i) {
    const DeclaredMouseArea& a = areas[i];
    const std::string where = "mouse area " + std::to_string(i + 1);
    // End markers are not checked but still advance i, so they count in the area numbers reported.
    if (a.kind == frame::MouseAreaKind::EndOfParent) {
      if (!parents.empty()) parents.pop_back();
      continue;
    }
    if (a.kind == frame::MouseAreaKind::EndOfList) continue;
    const Box outer = parents.empty() ? Box{0, 0, double(gauge.width), double(gauge.height)} : parents.back();
    Box box = outer;
    // Only 0 x 0 inherits the outer box. A child at (10, 5, 20 x 20) in a parent at (100, 50)
    // becomes (110, 55, 20 x 20); in a gauge 120 wide its right edge, 130, is reported.
    if (a.box.width != 0 || a.box.height != 0) {
      const bool relative = a.kind == frame::MouseAreaKind::Child;
      box = {(relative ? outer.x : 0) + a.box.x, (relative ? outer.y : 0) + a.box.y, double(a.box.width), double(a.box.height)};
    }
    if (a.kind == frame::MouseAreaKind::Parent) parents.push_back(box);
    // A box that ends exactly on the gauge's edge passes.
    if (box.x < 0 || box.y < 0 || box.x + box.w > gauge.width || box.y + box.h > gauge.height)
      out.push_back(where + ": its box " + box_text(box.x, box.y, box.w, box.h) + " reaches outside the gauge (" +
                    std::to_string(gauge.width) + " x " + std::to_string(gauge.height) + ")");
    if (a.help_id != 0 && tooltip_text(a.help_id, m).empty())
      out.push_back(where + ": help id " + hex_id(a.help_id) + " has no tooltip text (neither the host's nor the module's own)");
    if (a.key_event != 0 && key_event_name(a.key_event) == nullptr)
      out.push_back(where + ": key event " + hex_id(a.key_event) + " is not one the host performs");
  }
}

void check_tokens(const DescribedModule& m, std::vector<std::string>& out) {
  const auto& tokens = m.element_tokens();
  // A token repeated within an element is reported each time; 0 is skipped.
  for (size_t i = 0; i < tokens.size(); ++i)
    for (uint32_t token : tokens[i])
      if (token != 0 && find_variable(token) == nullptr)
        out.push_back("element " + std::to_string(i + 1) + ": token " + std::to_string(token) +
                      " is not a variable the host supplies (it reads 0)");
}

}  // namespace

std::vector<std::string> module_findings(const DescribedModule& module) {
  std::vector<std::string> out = module.findings();
  check_tokens(module, out);
  check_mouse_areas(module, out);
  return out;
}

}  // namespace panel
