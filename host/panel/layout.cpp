/*
 * Turns a TOML panel layout into a Layout, stopping at the first mistake with a LayoutError. The
 * [panel] section is read first because gauges are checked against its size and scale, and views
 * come last because they may name only gauges already placed. Each table has its keys checked
 * before its values are read. Once a layout is read, find looks up a placed gauge and size_of
 * works out its final size in panel pixels.
 */
#include "layout.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "frame/tooltips.h"
#include "host/load/module_name.h"
#include "host/load/printable_text.h"
#include "toml_reading.h"

namespace panel {

namespace {

using namespace toml_reading;

// The panel's width or height for a message, as written (no cast: it may be
// beyond any int).
std::string extent(double v) {
  // The stream's default format leaves out trailing zeros: 1280.0 is written 1280, and 1280.5
  // stays as it is.
  std::ostringstream out;
  out << v;
  return out.str();
}
using E = LayoutError;

std::string string_of(const std::string& name, const toml::node& node, std::string_view key) {
  if (!node.is_string()) fail<E>(name, node, std::string(key) + " must be a string");
  return node.as_string()->get();
}

Colour colour_of(const std::string& name, const toml::node& node, std::string_view key) {
  const std::optional<Colour> c = parse_colour(string_of(name, node, key));
  // Reading *c below relies on fail not returning, as do the other checks here that carry on
  // without an else.
  if (!c) fail<E>(name, node, std::string(key) + " must be a colour written #RRGGBB");
  return *c;
}

double positive(const std::string& name, const toml::node& node, std::string_view key, double max, std::string_view unit) {
  const double v = number<E>(name, node, key);
  // Zero needs its own test because the range passed to number_in starts at 0. Written as !(v >
  // 0), it refuses NaN too.
  if (!(v > 0)) fail<E>(name, node, std::string(key) + " must be more than 0");
  return number_in<E>(name, node, key, 0, max, unit);
}

// Shapes and labels: every position within MaxPanelSide of the panel's corner either way.
double position(const std::string& name, const toml::table& t, std::string_view key, std::string_view what) {
  return number_in<E>(name, required<E>(name, t, key, what), key, -LayoutLimits::MaxPanelSide, LayoutLimits::MaxPanelSide,
                      "panel pixels");
}

PanelShape read_shape(const std::string& name, const toml::table& t) {
  // The keys of all three kinds are let through here; those that do not suit the shape's kind are
  // refused further down, with a message naming the right ones.
  only_keys<E>(name, t, {"kind", "x", "y", "width", "height", "x2", "y2", "colour", "radius", "line_width"}, "a shape");
  PanelShape s;
  s.line = int(t.source().begin.line);
  const toml::node& kind = required<E>(name, t, "kind", "a shape");
  const std::string k = string_of(name, kind, "kind");
  if (k == "rect") s.kind = PanelShape::Kind::Rect;
  else if (k == "frame") s.kind = PanelShape::Kind::Frame;
  else if (k == "line") s.kind = PanelShape::Kind::Line;
  else fail<E>(name, kind, "unknown shape kind '" + k + "' (rect, frame or line)");

  s.x = position(name, t, "x", "a shape");
  s.y = position(name, t, "y", "a shape");
  if (s.kind == PanelShape::Kind::Line) {
    // A key of the wrong kind is an error rather than ignored: `width` on a line gives "a line has
    // x2 and y2, not width".
    for (const char* k2 : {"width", "height", "radius"})
      if (const toml::node* n = t.get(k2)) fail<E>(name, *n, std::string("a line has x2 and y2, not ") + k2);
    s.x2 = position(name, t, "x2", "a line");
    s.y2 = position(name, t, "y2", "a line");
  } else {
    for (const char* k2 : {"x2", "y2"})
      if (const toml::node* n = t.get(k2)) fail<E>(name, *n, std::string("a ") + k + " has width and height, not " + k2);
    // Position and size are limited separately and their sum is not checked, so a shape may reach
    // past the panel's edge.
    s.width = positive(name, required<E>(name, t, "width", "a " + k), "width", LayoutLimits::MaxPanelSide, "panel pixels");
    s.height = positive(name, required<E>(name, t, "height", "a " + k), "height", LayoutLimits::MaxPanelSide, "panel pixels");
    if (const toml::node* n = t.get("radius")) {
      // is_number comes first so that a value of another type is left for number_in to report.
      if (is_number(*n) && number<E>(name, *n, "radius") < 0) fail<E>(name, *n, "radius must not be negative");
      s.radius = number_in<E>(name, *n, "radius", 0, LayoutLimits::MaxPanelSide, "panel pixels");
    }
  }
  // A frame or a line without line_width keeps the default from PanelShape; a rect may not have
  // the key at all.
  if (s.kind == PanelShape::Kind::Rect) {
    if (const toml::node* n = t.get("line_width")) fail<E>(name, *n, "a filled rect has no line_width");
  } else if (const toml::node* n = t.get("line_width")) {
    s.line_width = positive(name, *n, "line_width", LayoutLimits::MaxStroke, "panel pixels");
  }
  s.colour = colour_of(name, required<E>(name, t, "colour", "a shape"), "colour");
  return s;
}

PanelLabel read_label(const std::string& name, const toml::table& t) {
  only_keys<E>(name, t, {"text", "x", "y", "size", "colour", "align"}, "a label");
  PanelLabel l;
  l.line = int(t.source().begin.line);
  const toml::node& text = required<E>(name, t, "text", "a label");
  l.text = string_of(name, text, "text");
  if (l.text.size() > LayoutLimits::MaxLabelChars)
    fail<E>(name, text, "a label's text has at most " + std::to_string(LayoutLimits::MaxLabelChars) + " characters");
  l.x = position(name, t, "x", "a label");
  l.y = position(name, t, "y", "a label");
  // Size, colour and alignment may be left out, and the defaults in PanelLabel then stand.
  if (const toml::node* n = t.get("size")) l.size = positive(name, *n, "size", LayoutLimits::MaxLabelSize, "panel pixels");
  if (const toml::node* n = t.get("colour")) l.colour = colour_of(name, *n, "colour");
  if (const toml::node* n = t.get("align")) {
    const std::string a = string_of(name, *n, "align");
    if (a == "left") l.align = PanelLabel::Align::Left;
    else if (a == "centre" || a == "center") l.align = PanelLabel::Align::Centre;
    else if (a == "right") l.align = PanelLabel::Align::Right;
    else fail<E>(name, *n, "unknown alignment '" + a + "' (left, centre or right)");
  }
  return l;
}

// Needs the layout's width, height and pixels_per_mm to be set already, since the edge checks use
// them. `placed` is kept by the caller from one gauge to the next and maps each module to the line
// that placed it.
GaugePlacement read_gauge(const std::string& name, const toml::table& t, const Layout& layout,
                          std::unordered_map<std::string, int>& placed) {
  only_keys<E>(name, t, {"module", "x", "y", "width", "width_mm", "height", "tooltip"}, "a gauge");
  GaugePlacement g;
  g.line = int(t.source().begin.line);
  const toml::node& module = required<E>(name, t, "module", "a gauge");
  g.module = string_of(name, module, "module");
  if (g.module.empty()) fail<E>(name, module, "module must name a module");
  // A layout names modules of the module folder only: a layout from someone
  // else never makes the host load a library from elsewhere on the disk.
  if (!is_module_name(g.module))
    fail<E>(name, module, "module '" + one_line(g.module) +
                              "' is no module name (letters, digits, '_', '-' and '.'; a file of the module folder, "
                              "named without its folder or \".so\")");
  // emplace leaves an existing entry as it was, so at->second is the line of the first placement.
  if (auto [at, fresh] = placed.emplace(g.module, g.line); !fresh)
    fail<E>(name, module, "module '" + g.module + "' is placed already (line " + std::to_string(at->second) + ")");

  const toml::node& x = required<E>(name, t, "x", "a gauge");
  const toml::node& y = required<E>(name, t, "y", "a gauge");
  g.x = number<E>(name, x, "x");
  g.y = number<E>(name, y, "y");
  // The left edge belongs to the panel and the right one does not: on a panel 800 wide, 0 and
  // 799.5 are accepted and 800 is refused.
  if (g.x < 0 || g.x >= layout.width) fail<E>(name, x, "x lies off the panel (0 to " + extent(layout.width) + ")");
  if (g.y < 0 || g.y >= layout.height) fail<E>(name, y, "y lies off the panel (0 to " + extent(layout.height) + ")");

  const toml::node* width = t.get("width");
  const toml::node* width_mm = t.get("width_mm");
  // Having neither is fine: size_of then falls back on the module's default width.
  if (width && width_mm) fail<E>(name, *width_mm, "a gauge has width or width_mm, not both");
  if (width) {
    g.width = number_in<E>(name, *width, "width", LayoutLimits::MinGaugeWidth, LayoutLimits::MaxPanelSide, "panel pixels");
    // Half a pixel of overhang is let through: on a panel 800 wide, a gauge at x 600 may be 200.4
    // wide but not 200.6.
    if (g.x + *g.width > layout.width + 0.5) fail<E>(name, *width, "the gauge reaches past the panel's right edge");
  }
  if (width_mm) {
    if (is_number(*width_mm) && !(number<E>(name, *width_mm, "width_mm") > 0)) fail<E>(name, *width_mm, "width_mm must be more than 0");
    g.width_mm = number_in<E>(name, *width_mm, "width_mm", LayoutLimits::MinGaugeWidthMm, LayoutLimits::MaxGaugeWidthMm, "mm");
    // Pixels are reckoned here for the checks only; the placement keeps millimetres. At 4 pixels
    // per mm, 80 mm is checked as 320 pixels.
    const double px = *g.width_mm * layout.pixels_per_mm;
    if (px < LayoutLimits::MinGaugeWidth) fail<E>(name, *width_mm, "the gauge is narrower than a panel pixel");
    if (g.x + px > layout.width + 0.5) fail<E>(name, *width_mm, "the gauge reaches past the panel's right edge");
  }
  // Without a height the bottom edge is not checked here, because the height then follows from the
  // background bitmap, which the layout does not know.
  if (const toml::node* height = t.get("height")) {
    g.height = number_in<E>(name, *height, "height", LayoutLimits::MinGaugeWidth, LayoutLimits::MaxPanelSide, "panel pixels");
    if (g.y + *g.height > layout.height + 0.5) fail<E>(name, *height, "the gauge reaches past the panel's bottom edge");
  }
  if (const toml::node* tooltip = t.get("tooltip")) {
    g.tooltip = string_of(name, *tooltip, "tooltip");
    if (g.tooltip.empty() || g.tooltip.size() > frame::TooltipMaxBytes || !printable_text(g.tooltip))
      fail<E>(name, *tooltip, "a gauge's tooltip is 1 to " + std::to_string(frame::TooltipMaxBytes) +
                                  " bytes of printable text (UTF-8 without control characters)");
  }
  return g;
}

// A group's name goes into an address (/?view=NAME): a short word.
bool is_view_name(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// Every gauge must be in the layout before this is called, and each view must be added before the
// next is read, or the lookups below would miss them.
PanelGroup read_view(const std::string& name, const toml::table& t, const Layout& layout) {
  only_keys<E>(name, t, {"name", "gauges"}, "a view");
  PanelGroup v;
  v.line = int(t.source().begin.line);
  const toml::node& n = required<E>(name, t, "name", "a view");
  v.name = string_of(name, n, "name");
  if (!is_view_name(v.name)) fail<E>(name, n, "a view's name is 1 to 64 letters, digits, '_' or '-'");
  for (const PanelGroup& other : layout.views)
    if (other.name == v.name) fail<E>(name, n, "view '" + v.name + "' is named already (line " + std::to_string(other.line) + ")");
  const toml::node& g = required<E>(name, t, "gauges", "a view");
  const toml::array* list = g.as_array();
  // as_array gives null for a value that is not an array, so that case and an empty list share one
  // message.
  if (!list || list->empty()) fail<E>(name, g, "a view's gauges are a list of placed modules, at least one");
  for (const toml::node& m : *list) {
    const std::string module = string_of(name, m, "gauges");
    // The name has not been checked yet, so one_line writes out any control characters before it
    // goes into the message.
    if (!layout.find(module)) fail<E>(name, m, "view '" + v.name + "' names '" + one_line(module) + "', which the layout does not place");
    // From here the name equals a placed module's, which passed is_module_name, so the message can
    // show it as it is.
    if (std::find(v.gauges.begin(), v.gauges.end(), module) != v.gauges.end())
      fail<E>(name, m, "view '" + v.name + "' names '" + module + "' twice");
    v.gauges.push_back(module);
  }
  return v;
}

}  // namespace

std::optional<Colour> parse_colour(std::string_view text) {
  // The exact length keeps the reads of text[1] to text[6] below within bounds.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int v[6];
  for (int i = 0; i < 6; ++i)
    if ((v[i] = hex(text[1 + i])) < 0) return std::nullopt;
  // Each pair of digits makes one channel: "#1A2b3C" gives 26, 43 and 60.
  return Colour{uint8_t(v[0] * 16 + v[1]), uint8_t(v[2] * 16 + v[3]), uint8_t(v[4] * 16 + v[5])};
}

// The pointer leads into `gauges`, so it must not be kept across a change to that list. Null means
// the module is not placed.
const GaugePlacement* Layout::find(std::string_view module) const {
  for (const GaugePlacement& g : gauges)
    if (g.module == module) return &g;
  return nullptr;
}

GaugeSize Layout::size_of(const GaugePlacement& gauge, double default_width_mm, int background_width_px,
                          int background_height_px) const {
  // A width in pixels wins over one in millimetres, and that over the module's default; both
  // millimetre widths are scaled by pixels_per_mm.
  double w = gauge.width ? *gauge.width : (gauge.width_mm ? *gauge.width_mm : default_width_mm) * pixels_per_mm;
  // With no width given and a default of 0 mm, the gauge takes its background's width, one bitmap
  // pixel to one panel pixel.
  if (!(w > 0)) w = background_width_px;
  if (gauge.height) return {w, *gauge.height};
  // The height keeps the background's proportions: a 400 by 300 bitmap shown 200 wide becomes 150
  // high. Without a background width the gauge is square.
  const double aspect = background_width_px > 0 ? double(background_height_px) / background_width_px : 1.0;
  return {w, w * aspect};
}

// `name` stands for the source in every message and is kept as the layout's path; nothing is
// opened here.
Layout parse_layout(std::string_view text, const std::string& name) {
  const toml::table root = parse<E>(text, name);
  only_keys<E>(name, root, {"panel", "shape", "label", "gauge", "view"}, "a layout");
  Layout layout;
  layout.path = name;

  const toml::node* panel_node = root.get("panel");
  if (!panel_node) fail_at_line<E>(name, 1, "a layout needs a [panel] section");
  const toml::table* panel = panel_node->as_table();
  if (!panel) fail<E>(name, *panel_node, "panel must be a [panel] section");
  only_keys<E>(name, *panel, {"width", "height", "background", "pixels_per_mm"}, "the panel");
  auto side = [&](std::string_view key) {
    return number_in<E>(name, required<E>(name, *panel, key, "the panel"), key, LayoutLimits::MinPanelSide,
                        LayoutLimits::MaxPanelSide, "panel pixels");
  };
  layout.width = side("width");
  layout.height = side("height");
  layout.background = colour_of(name, required<E>(name, *panel, "background", "the panel"), "background");
  if (const toml::node* n = panel->get("pixels_per_mm"))
    layout.pixels_per_mm = number_in<E>(name, *n, "pixels_per_mm", LayoutLimits::MinPixelsPerMm, LayoutLimits::MaxPixelsPerMm, "");

  // Dereferencing as_table() relies on `tables` having refused an array with anything but tables
  // in it. The same holds for the three lists below.
  if (const toml::array* shapes = tables<E>(name, root, "shape"))
    for (const toml::node& node : *shapes) layout.shapes.push_back(read_shape(name, *node.as_table()));
  if (const toml::array* labels = tables<E>(name, root, "label"))
    for (const toml::node& node : *labels) layout.labels.push_back(read_label(name, *node.as_table()));
  if (const toml::array* gauges = tables<E>(name, root, "gauge")) {
    // Lives for one layout, so a module may be placed once in each layout.
    std::unordered_map<std::string, int> placed;
    for (const toml::node& node : *gauges) layout.gauges.push_back(read_gauge(name, *node.as_table(), layout, placed));
  }
  // Read after the gauges, wherever the views stand in the file, so a view may be written above
  // the gauges it names.
  if (const toml::array* views = tables<E>(name, root, "view"))
    for (const toml::node& node : *views) layout.views.push_back(read_view(name, *node.as_table(), layout));
  return layout;
}

Layout load_layout(const std::string& path) { return parse_layout(read_file<E>(path), path); }

}  // namespace panel
