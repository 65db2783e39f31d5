// The autopilot panel as photographed: a grey-black anodised control panel
// with eight square push buttons, two knobs, an end-on lever switch and its
// lamp, above the display unit with its dark screen and keys. Every icon
// state that stands for "as on the panel" is cut out of the finished
// background, so it matches the background pixel for pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "autopilot_panel_layout.h"

namespace layout = autopilot_layout;

namespace {

constexpr int W = layout::Background.width;
constexpr int H = layout::Background.height;

constexpr uint32_t LegendRgb = 0xF2F2EE;
constexpr uint32_t PointerRgb = 0x3FE05A;
constexpr uint32_t KeyLegendRgb = 0xD6D8DA;
constexpr uint32_t PressedStripRgb = 0x141416;

// ---- The background's colours as stored: at most 255 besides the key ----

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
int distance2(uint32_t a, uint32_t b) {
  int dr = channel(a, 16) - channel(b, 16), dg = channel(a, 8) - channel(b, 8), db = channel(a, 0) - channel(b, 0);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// A palette for the background in which the colours that must show exactly
// (the screen's fill, which the text boxes share) are kept as they are.
std::vector<uint32_t> background_palette(const art::Image& image, const std::vector<uint32_t>& exact) {
  std::vector<uint32_t> palette = art::palette_for(image);
  for (uint32_t keep : exact) {
    bool present = false;
    for (uint32_t c : palette) present = present || c == keep;
    if (present) continue;
    size_t nearest = 1;
    for (size_t i = 1; i < palette.size(); ++i)
      if (distance2(palette[i], keep) < distance2(palette[nearest], keep)) nearest = i;
    palette[nearest] = keep;
  }
  return palette;
}

// Every shown pixel replaced by its nearest palette colour (never the key),
// so that the 8-bit file stores exactly these pixels and every 24-bit cut-out
// equals them.
art::Image quantize(const art::Image& image, const std::vector<uint32_t>& palette) {
  art::Image out = image;
  std::unordered_map<uint32_t, uint32_t> nearest;
  for (uint32_t& p : out.pixels) {
    if (p == 0) continue;
    auto it = nearest.find(p);
    if (it == nearest.end()) {
      size_t best = 1;
      for (size_t i = 1; i < palette.size(); ++i)
        if (distance2(p, palette[i]) < distance2(p, palette[best])) best = i;
      it = nearest.emplace(p, palette[best]).first;
    }
    p = it->second;
  }
  return out;
}

// Copies the w x h region at (x, y) of `from` into the same place of `into`.
void copy_region(art::Image& into, const art::Image& from, frame::Box b) {
  for (int y = b.y; y < b.y + b.height; ++y)
    for (int x = b.x; x < b.x + b.width; ++x)
      if (x >= 0 && y >= 0 && x < from.width && y < from.height) into.at(x, y) = from.at(x, y);
}

// ---- Plates ----

// The fine grain of anodised aluminium, the same on every build.
void add_grain(art::Image& image, frame::Box region, int amplitude, uint32_t seed) {
  uint32_t state = seed;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      state = state * 1664525u + 1013904223u;
      int d = int((state >> 24) % uint32_t(2 * amplitude + 1)) - amplitude;
      uint32_t& p = image.at(x, y);
      if (p == 0) continue;
      uint32_t out = 0;
      for (int shift : {16, 8, 0}) {
        int v = std::clamp(channel(p, shift) + d, 1, 255);
        out |= uint32_t(v) << shift;
      }
      p = out;
    }
}

void paint_plates(cairo_t* cr) {
  // The control panel: a grey-black anodised plate with a bevelled edge.
  cairo_rectangle(cr, 0, 0, W, 75);
  art::fill_vertical_gradient(cr, 0, 75, 0x3A3C3F, 0x2A2B2E);
  cairo_rectangle(cr, 0.5, 0.5, W - 1, 74);
  art::set_colour(cr, 0x55585C);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, 74.5);
  cairo_line_to(cr, W, 74.5);
  art::set_colour(cr, 0x18191B);
  cairo_stroke(cr);

  // The dark band between the panel and the display unit.
  cairo_rectangle(cr, 0, 75, W, 13);
  art::fill_vertical_gradient(cr, 75, 88, 0x101112, 0x1A1B1D);

  // The display unit's body.
  cairo_rectangle(cr, 0, 88, W, H - 88);
  art::fill_vertical_gradient(cr, 88, H, 0x303236, 0x232427);
  cairo_move_to(cr, 0, 88.5);
  cairo_line_to(cr, W, 88.5);
  art::set_colour(cr, 0x4C4F53);
  cairo_stroke(cr);
  // A moulded groove between the screen section and the key rows.
  cairo_move_to(cr, 0, 160.5);
  cairo_line_to(cr, W, 160.5);
  art::set_colour(cr, 0x17181A);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, 161.5);
  cairo_line_to(cr, W, 161.5);
  art::set_colour(cr, 0x3E4145);
  cairo_stroke(cr);
}

// ---- Push buttons ----

struct ButtonCap {
  int32_t id;
  frame::Point at;
  const char* line1;
  const char* line2;  // or null
  int arrow;          // +1 an upward arrow, -1 a downward arrow, 0 a legend
  int press_rows;     // how far the cap's face rises when pressed
};

constexpr ButtonCap Caps[] = {
    {layout::bitmap::HdgCap, layout::HdgCap, "HDG", nullptr, 0, 2},
    {layout::bitmap::SpdCap, layout::SpdCap, "SPD", "HOLD", 0, 2},
    {layout::bitmap::MachCap, layout::MachCap, "MACH", "HOLD", 0, 2},
    {layout::bitmap::NavCap, layout::NavCap, "NAV", nullptr, 0, 2},
    {layout::bitmap::StepUpCap, layout::StepUpCap, nullptr, nullptr, +1, 1},
    {layout::bitmap::StepDownCap, layout::StepDownCap, nullptr, nullptr, -1, 1},
    {layout::bitmap::YdCap, layout::YdCap, "YD", nullptr, 0, 1},
    {layout::bitmap::AltCap, layout::AltCap, "ALT", nullptr, 0, 2},
};

void paint_triangle(cairo_t* cr, double cx, double cy, double half_w, double half_h, int up, uint32_t rgb) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy - up * half_h);
  cairo_line_to(cr, cx + half_w, cy + up * half_h);
  cairo_line_to(cr, cx - half_w, cy + up * half_h);
  cairo_close_path(cr);
  art::set_colour(cr, rgb);
  cairo_fill(cr);
}

// A square cap in its recess: the cell's outer pixel is the recess, the two
// bottom rows of the face are its shadowed lower edge.
void paint_cap(cairo_t* cr, const ButtonCap& cap) {
  const double x = cap.at.x, y = cap.at.y, w = layout::Cap.width, h = layout::Cap.height;
  cairo_rectangle(cr, x, y, w, h);
  art::set_colour(cr, 0x121314);
  cairo_fill(cr);
  art::rounded_rectangle(cr, x + 1, y + 1, w - 2, h - 2, 1.5);
  art::fill_vertical_gradient(cr, y + 1, y + h - 1, 0x5A5D61, 0x2C2E31);
  art::rounded_rectangle(cr, x + 2, y + 1.5, w - 4, h - 5, 1.2);
  art::fill_vertical_gradient(cr, y + 1.5, y + h - 3.5, 0x4A4D51, 0x393B3F);
  cairo_move_to(cr, x + 2.5, y + 1.5);
  cairo_line_to(cr, x + w - 2.5, y + 1.5);
  art::set_colour(cr, 0x7A7D82);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  const double cx = x + w / 2, face_cy = y + (h - 3) / 2 + 0.5;
  if (cap.arrow != 0) {
    paint_triangle(cr, cx, face_cy, 4.0, 3.0, cap.arrow, LegendRgb);
  } else if (cap.line2 == nullptr) {
    art::paint_text(cr, cap.line1, cx, face_cy, 6.5, LegendRgb, art::SansBold);
  } else {
    // Two lines kept clear of the face's top rows, which a press hides.
    const double size1 = std::string(cap.line1).size() > 3 ? 4.5 : 4.9;
    art::paint_text(cr, cap.line1, cx, y + 5.6, size1, LegendRgb, art::SansBold);
    art::paint_text(cr, cap.line2, cx, y + 11.0, 4.5, LegendRgb, art::SansBold);
  }
}

// The pressed button: the face with its legend rises by `rows`, and the
// recess shows as a dark strip along the bottom rows beneath it.
art::Image press(const art::Image& released, int rows) {
  art::Image pressed = released;
  const int w = released.width, h = released.height;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      pressed.at(x, y) = y + rows < h - 1 ? released.at(x, y + rows) : PressedStripRgb;
  return pressed;
}

// ---- Knobs ----

struct Knob {
  frame::Box box;
  double pointer_deg;  // clockwise from straight up
};
constexpr Knob Knobs[] = {
    {layout::LeftKnob, -35.0},
    {layout::RightKnob, 20.0},
};

void knob_centre(const Knob& k, double& cx, double& cy, double& r) {
  cx = k.box.x + 13.0;
  cy = k.box.y + 14.0;
  r = 12.6;
}

void paint_pointer(cairo_t* cr, const Knob& k) {
  double cx, cy, r;
  knob_centre(k, cx, cy, r);
  const double a = k.pointer_deg * M_PI / 180.0;
  cairo_new_path(cr);
  cairo_move_to(cr, cx + 2.5 * std::sin(a), cy - 2.5 * std::cos(a));
  cairo_line_to(cr, cx + (r - 2.6) * std::sin(a), cy - (r - 2.6) * std::cos(a));
  art::set_colour(cr, PointerRgb);
  cairo_set_line_width(cr, 1.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void paint_knob(cairo_t* cr, const Knob& k) {
  double cx, cy, r;
  knob_centre(k, cx, cy, r);
  // Shadow on the plate, then the knurled skirt and the domed cap.
  art::fill_circle(cr, cx + 0.8, cy + 1.2, r, 0x141516);
  art::fill_shaded_disc(cr, cx, cy, r, 0x6A6D70, 0x1C1D1F);
  for (int i = 0; i < 36; ++i) {
    double a = i * M_PI / 18.0;
    cairo_move_to(cr, cx + (r - 1.8) * std::cos(a), cy + (r - 1.8) * std::sin(a));
    cairo_line_to(cr, cx + (r - 0.3) * std::cos(a), cy + (r - 0.3) * std::sin(a));
  }
  art::set_colour(cr, 0x101112, 0.8);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  art::fill_shaded_disc(cr, cx, cy, r - 2.4, 0x55585C, 0x232427);
  art::stroke_circle(cr, cx, cy, r - 2.4, 0.6, 0x6E7175);
  paint_pointer(cr, k);
}

// ---- The lever switch and its lamp ----

// The lever seen end-on in its guard: the round end of the lever, standing
// `raise` pixels higher when the switch is on.
art::Image paint_lever(int raise) {
  const frame::Box b = layout::Lever;
  art::Canvas c(b.width, b.height);
  cairo_t* cr = c.cr();
  art::rounded_rectangle(cr, 0, 0, b.width, b.height, 2.5);
  art::fill_vertical_gradient(cr, 0, b.height, 0x2E3033, 0x1D1E20);
  art::rounded_rectangle(cr, 0.5, 0.5, b.width - 1, b.height - 1, 2.5);
  art::set_colour(cr, 0x4E5155);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The guard's slot in which the lever travels.
  art::rounded_rectangle(cr, 7.5, 3.5, 8, 19, 4);
  art::set_colour(cr, 0x0E0F10);
  cairo_fill(cr);
  const double cx = 11.5, cy = 15.5 - raise;
  art::fill_circle(cr, cx + 0.6, cy + 1.6, 5.2, 0x0B0B0C);
  art::fill_shaded_disc(cr, cx, cy, 5.2, 0xF4F4F2, 0x6C6E72);
  art::stroke_circle(cr, cx, cy, 5.2, 0.6, 0x3A3C3F);
  art::fill_shaded_disc(cr, cx, cy, 2.4, 0xC8C9CB, 0x8A8C90);
  return c.finish(0x202123);
}

constexpr uint32_t LitLampRgb = 0x00FF00;

void paint_lamp(cairo_t* cr) {
  const frame::Box b = layout::Lamp;
  const double cx = b.x + 4.0, cy = b.y + 4.0;
  art::fill_circle(cr, cx, cy, 4.0, 0x1A1B1C);
  art::fill_shaded_disc(cr, cx, cy, 3.4, 0x9EA0A2, 0x55575A);
  art::fill_shaded_disc(cr, cx, cy, 2.4, 0x8E9092, 0x6A6C6E);
}

// The lit lamp: a disc of pure green over the lamp glass, hard-edged so
// that every pixel of it is exactly that green.
art::Image light_lamp(const art::Image& unlit) {
  art::Image lit = unlit;
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x) {
      double dx = x + 0.5 - 4.0, dy = y + 0.5 - 4.0;
      if (dx * dx + dy * dy <= 3.0 * 3.0) lit.at(x, y) = LitLampRgb;
    }
  return lit;
}

// ---- The display unit ----

struct Key {
  frame::Box box;
  const char* legend;  // or an arrow below
  int arrow;           // 0 none, +1 up, -1 down, +2 right, -2 left
};

std::vector<Key> display_keys() {
  std::vector<Key> keys;
  // The numeric keypad beside the screen.
  const char* pad[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "-"};
  for (int i = 0; i < 12; ++i)
    keys.push_back({{layout::Keypad.x + 1 + 19 * (i % 3), layout::Keypad.y + 1 + 15 * (i / 3), 16, 13}, pad[i], 0});
  // The function column at the right edge.
  const char* column[] = {"DIR", "PRG", "CLR", "EXE"};
  for (int i = 0; i < 4; ++i)
    keys.push_back({{layout::KeyColumn.x + 1, layout::KeyColumn.y + 1 + 15 * i, 26, 13}, column[i], 0});
  // The rows along the bottom: a left-hand column of page and speed keys,
  // then the letters and signs.
  keys.push_back({{1, 166, 12, 12}, "", -2});
  keys.push_back({{1, 179, 12, 12}, "", +2});
  keys.push_back({layout::SpeedUpKey, "", +1});
  keys.push_back({layout::SpeedDownKey, "", -1});
  const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                           "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
                           "Y", "Z", "/", "+", "SP", "DEL", "1", "2", "3", "4", "5", "6",
                           "7", "8", "9", "0", ".", "-", "N", "S", "E", "W", "<", ">"};
  for (int i = 0; i < 48; ++i)
    keys.push_back({{17 + 13 * (i % 12), 166 + 13 * (i / 12), 12, 12}, letters[i], 0});
  return keys;
}

void paint_key(cairo_t* cr, const Key& k) {
  const double x = k.box.x, y = k.box.y, w = k.box.width, h = k.box.height;
  art::rounded_rectangle(cr, x, y, w, h, 1.6);
  art::set_colour(cr, 0x111214);
  cairo_fill(cr);
  art::rounded_rectangle(cr, x + 0.6, y + 0.4, w - 1.2, h - 1.6, 1.4);
  art::fill_vertical_gradient(cr, y, y + h, 0x4B4E52, 0x35373A);
  cairo_move_to(cr, x + 2, y + 0.9);
  cairo_line_to(cr, x + w - 2, y + 0.9);
  art::set_colour(cr, 0x686B70);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  const double cx = x + w / 2, cy = y + (h - 1) / 2;
  if (k.arrow == 1 || k.arrow == -1) {
    paint_triangle(cr, cx, cy, 3.2, 2.6, k.arrow, KeyLegendRgb);
  } else if (k.arrow == 2 || k.arrow == -2) {
    const int dir = k.arrow > 0 ? 1 : -1;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + dir * 2.6, cy);
    cairo_line_to(cr, cx - dir * 2.6, cy - 3.2);
    cairo_line_to(cr, cx - dir * 2.6, cy + 3.2);
    cairo_close_path(cr);
    art::set_colour(cr, KeyLegendRgb);
    cairo_fill(cr);
  } else {
    const double size = std::string(k.legend).size() > 2 ? 4.8 : std::string(k.legend).size() > 1 ? 5.2 : 6.4;
    art::paint_text(cr, k.legend, cx, cy, size, KeyLegendRgb, art::SansBold);
  }
}

void paint_screen(cairo_t* cr) {
  const frame::Box s = layout::Screen;
  // The screen sits in a black-bordered recess of the unit's body.
  cairo_rectangle(cr, s.x, s.y, s.width, s.height);
  art::set_colour(cr, layout::ScreenRgb);
  cairo_fill(cr);
  cairo_rectangle(cr, s.x + 0.5, s.y + 0.5, s.width - 1, s.height - 1);
  art::set_colour(cr, 0x141516);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, s.x + s.width + 0.5, s.y - 0.5, 1, s.height + 1);
  art::set_colour(cr, 0x4A4D51);
  cairo_stroke(cr);
}

// ---- The whole background ----

struct Pictures {
  art::Image background;   // as stored: quantized to its palette
  std::vector<uint32_t> palette;
};

Pictures paint_background() {
  // The plates first, with their grain; then everything mounted on them.
  art::Canvas plate_canvas(W, H);
  paint_plates(plate_canvas.cr());
  art::Image plates = plate_canvas.finish();
  add_grain(plates, {0, 0, W, 75}, 3, 0x5EED1u);
  add_grain(plates, {0, 88, W, H - 88}, 2, 0xD15Cu);

  art::Canvas c(W, H);
  cairo_t* cr = c.cr();
  c.paint_image(plates);

  art::paint_text(cr, "AUTOPILOT", 25, 9, 6.0, LegendRgb, art::SansBold);
  cairo_move_to(cr, 5, 14.5);
  cairo_line_to(cr, 45, 14.5);
  art::set_colour(cr, 0xB8BAB6);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  art::paint_screw(cr, 5.5, 70.0, 2.4);
  art::paint_screw(cr, 110.0, 70.0, 2.4);
  art::paint_screw(cr, 143.5, 6.5, 2.4);
  art::paint_text(cr, "A/P", 106.0, 8.0, 4.8, LegendRgb, art::SansBold);

  for (const ButtonCap& cap : Caps) paint_cap(cr, cap);
  for (const Knob& k : Knobs) paint_knob(cr, k);
  c.paint_image(paint_lever(0), layout::Lever.x, layout::Lever.y);
  paint_lamp(cr);

  paint_screen(cr);
  for (const Key& k : display_keys()) paint_key(cr, k);

  art::Image full = c.finish();
  Pictures out;
  out.palette = background_palette(full, {layout::ScreenRgb});
  out.background = quantize(full, out.palette);
  return out;
}

// The night layer: where the panel lights reach, the background itself; the
// key colour everywhere else.
art::Image night_layer(const art::Image& background) {
  art::Image night(W, H);
  copy_region(night, background, layout::Screen);
  for (const Key& k : display_keys()) copy_region(night, background, k.box);
  art::Canvas marks(W, H);
  for (const Knob& k : Knobs) paint_pointer(marks.cr(), k);
  const art::Image mask = marks.finish();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (mask.at(x, y) != 0) night.at(x, y) = background.at(x, y);
  return night;
}

// A screen dot: nothing at all, or a green dot lit on the screen's black.
art::Image screen_dot(bool lit) {
  art::Image dot(layout::Dot.width, layout::Dot.height);
  if (!lit) return dot;
  for (int y = 0; y < dot.height; ++y)
    for (int x = 0; x < dot.width; ++x) {
      double dx = x + 0.5 - 5.0, dy = y + 0.5 - 4.5;
      double d2 = dx * dx + dy * dy;
      dot.at(x, y) = d2 <= 2.0 * 2.0 ? 0x00FF80 : d2 <= 3.0 * 3.0 ? 0x008000 : d2 <= 4.0 * 4.0 ? 0x004040
                                                                                               : layout::ScreenRgb;
    }
  return dot;
}

void paint(art::ResourcePack& pack) {
  const Pictures p = paint_background();
  pack.add(layout::bitmap::Background, p.background, art::Depth::Palette8);
  pack.add(layout::bitmap::NightLayer, night_layer(p.background), art::Depth::Palette8);

  const frame::Box lever = layout::Lever;
  pack.add(layout::bitmap::Lever, art::crop(p.background, lever.x, lever.y, lever.width, lever.height), art::Depth::Rgb24);
  pack.add(layout::bitmap::Lever + 1, quantize(paint_lever(2), p.palette), art::Depth::Rgb24);

  for (const ButtonCap& cap : Caps) {
    const art::Image released = art::crop(p.background, cap.at.x, cap.at.y, layout::Cap.width, layout::Cap.height);
    pack.add(uint32_t(cap.id), released, art::Depth::Rgb24);
    pack.add(uint32_t(cap.id + 1), press(released, cap.press_rows), art::Depth::Rgb24);
  }

  const frame::Box lamp = layout::Lamp;
  const art::Image unlit = art::crop(p.background, lamp.x, lamp.y, lamp.width, lamp.height);
  pack.add(layout::bitmap::Lamp, unlit, art::Depth::Rgb24);
  pack.add(layout::bitmap::Lamp + 1, light_lamp(unlit), art::Depth::Rgb24);

  pack.add(layout::bitmap::ModeDot, screen_dot(false), art::Depth::Rgb24);
  pack.add(layout::bitmap::ModeDot + 1, screen_dot(true), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
