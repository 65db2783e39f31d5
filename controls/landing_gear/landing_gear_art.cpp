// The landing gear panel: a grey plate with three lamp sockets, the LG UP
// legend over the handle's slot, the striped down lock override square with
// its red button, and a cable connector; the lamps lit green and red; the
// wheel-knobbed handle up and down; and the red warning handle, which is the
// up handle's very shape tinted red.
#include <algorithm>
#include <cmath>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "landing_gear_bitmaps.h"

namespace {

using namespace landing_gear;

constexpr int W = PanelSize.width;
constexpr int H = PanelSize.height;

constexpr double SocketRadius = 8.5;
constexpr double GlassRadius = 6.2;
constexpr uint32_t LegendRgb = 0xE6E6E0;
constexpr uint32_t SlotRgb = 0x141516;
constexpr uint32_t BezelRgb = 0x2C2D2F;  // what shows around a lamp's glass

// The handle's wheel knob and lever, up: inside the HandleUp box.
constexpr double KnobCx = HandleUp.x + HandleUp.width / 2.0;
constexpr double KnobCy = HandleUp.y + 12.5;
constexpr double KnobRadius = 12.4;

void paint_plate(cairo_t* cr) {
  art::rounded_rectangle(cr, 0.5, 0.5, W - 1, H - 1, 5);
  art::fill_vertical_gradient(cr, 0, H, 0x4A4D50, 0x323437);
  art::rounded_rectangle(cr, 0.5, 0.5, W - 1, H - 1, 5);
  art::set_colour(cr, 0x1A1B1D);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  for (auto [x, y] : {std::pair{5.0, 5.0}, std::pair{92.5, 5.0}, std::pair{5.0, 80.0}}) art::paint_screw(cr, x, y, 2.3);
}

void paint_socket(cairo_t* cr, frame::Point centre) {
  const double x = centre.x + 0.5, y = centre.y + 0.5;
  art::fill_shaded_disc(cr, x, y, SocketRadius + 1, 0x8E9093, 0x2A2B2E);
  art::fill_circle(cr, x, y, SocketRadius - 0.8, BezelRgb);
  // The unlit glass: dark, with a faint reflection at the upper left.
  art::fill_shaded_disc(cr, x, y, GlassRadius, 0x4A4E4A, 0x1C1E1C);
}

void paint_slot(cairo_t* cr) {
  const frame::Box s = HandleSlot;
  art::rounded_rectangle(cr, s.x, s.y, s.width, s.height, 4);
  art::set_colour(cr, 0x5C5F62);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke_preserve(cr);
  art::set_colour(cr, SlotRgb);
  cairo_fill(cr);
  // The groove the lever runs in, and the UP and DN stops at its ends.
  cairo_rectangle(cr, KnobCx - 2.5, s.y + 6, 5, s.height - 12);
  art::set_colour(cr, 0x060707);
  cairo_fill(cr);
}

void paint_override(cairo_t* cr) {
  const frame::Box b = OverrideButton;
  art::paint_text(cr, "DOWN LOCK", b.x + b.width / 2.0, b.y - 10.5, 5.2, LegendRgb, art::SansBold);
  art::paint_text(cr, "OVERRIDE", b.x + b.width / 2.0, b.y - 4.5, 5.2, LegendRgb, art::SansBold);
  // Yellow and black diagonal stripes filling the square.
  cairo_save(cr);
  cairo_rectangle(cr, b.x, b.y, b.width, b.height);
  cairo_clip(cr);
  art::set_colour(cr, 0xE8C21C);
  cairo_paint(cr);
  art::set_colour(cr, 0x161616);
  for (int k = -b.height; k < b.width + b.height; k += 8) {
    cairo_move_to(cr, b.x + k, b.y);
    cairo_line_to(cr, b.x + k + 4, b.y);
    cairo_line_to(cr, b.x + k + 4 - b.height, b.y + b.height);
    cairo_line_to(cr, b.x + k - b.height, b.y + b.height);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.width - 1, b.height - 1);
  art::set_colour(cr, 0x202020);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The red push button in its black collar.
  const double cx = b.x + b.width / 2.0, cy = b.y + b.height / 2.0;
  art::fill_circle(cr, cx, cy, 10.5, 0x18191A);
  art::fill_shaded_disc(cr, cx, cy, 8.5, 0xFF7A66, 0x8C1410);
}

void paint_connector(cairo_t* cr) {
  const double cx = 16, cy = 106;
  art::fill_shaded_disc(cr, cx, cy, 10, 0xA8AAAC, 0x3A3B3E);  // knurled coupling nut
  for (int i = 0; i < 24; ++i) {
    const double a = i * M_PI / 12;
    cairo_move_to(cr, cx + 8.6 * std::cos(a), cy + 8.6 * std::sin(a));
    cairo_line_to(cr, cx + 10 * std::cos(a), cy + 10 * std::sin(a));
  }
  art::set_colour(cr, 0x2A2B2D);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  art::fill_circle(cr, cx, cy, 6.8, 0x242526);
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3 + M_PI / 6;
    art::fill_circle(cr, cx + 3.8 * std::cos(a), cy + 3.8 * std::sin(a), 1.1, 0xC8B070);
  }
  art::fill_circle(cr, cx, cy, 1.1, 0xC8B070);
  // The cable leaving the panel's edge.
  cairo_rectangle(cr, cx - 4, cy + 10, 8, H - cy - 11);
  art::fill_vertical_gradient(cr, cy + 10, H, 0x2E2F31, 0x1C1D1E);
}

art::Image paint_background() {
  art::Canvas c(W, H);
  cairo_t* cr = c.cr();
  paint_plate(cr);
  for (frame::Point p : LampCentres) paint_socket(cr, p);
  art::paint_text(cr, "LG UP", KnobCx, HandleSlot.y - 5, 6.2, LegendRgb, art::SansBold);
  paint_slot(cr);
  paint_override(cr);
  paint_connector(cr);
  return c.finish();
}

// Three lit lamps over the sockets; nothing else shows.
art::Image paint_lamps(uint32_t centre_rgb, uint32_t edge_rgb) {
  art::Canvas c(W, H);
  cairo_t* cr = c.cr();
  for (frame::Point p : LampCentres) {
    const double x = p.x + 0.5, y = p.y + 0.5;
    cairo_pattern_t* glow = cairo_pattern_create_radial(x - 1.5, y - 1.5, 0.5, x, y, GlassRadius + 0.6);
    cairo_pattern_add_color_stop_rgb(glow, 0, ((centre_rgb >> 16) & 0xFF) / 255.0, ((centre_rgb >> 8) & 0xFF) / 255.0,
                                     (centre_rgb & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(glow, 1, ((edge_rgb >> 16) & 0xFF) / 255.0, ((edge_rgb >> 8) & 0xFF) / 255.0,
                                     (edge_rgb & 0xFF) / 255.0);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, GlassRadius + 0.6, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  return c.finish(BezelRgb, 150);  // no faint fringe: it would show undimmed at night
}

// The handle up: a white wheel-shaped knob with a grooved tyre and a hub, on
// a chrome lever that runs down the slot to its base collar.
art::Image paint_handle_up() {
  art::Canvas c(W, H);
  cairo_t* cr = c.cr();
  const double shaft_top = KnobCy + 6, shaft_bottom = HandleUp.y + HandleUp.height - 0.2;
  cairo_rectangle(cr, KnobCx - 3.5, shaft_top, 7, shaft_bottom - shaft_top - 4);
  cairo_pattern_t* chrome = cairo_pattern_create_linear(KnobCx - 3.5, 0, KnobCx + 3.5, 0);
  cairo_pattern_add_color_stop_rgb(chrome, 0, 0.32, 0.33, 0.35);
  cairo_pattern_add_color_stop_rgb(chrome, 0.4, 0.9, 0.91, 0.92);
  cairo_pattern_add_color_stop_rgb(chrome, 1, 0.28, 0.29, 0.31);
  cairo_set_source(cr, chrome);
  cairo_fill(cr);
  cairo_pattern_destroy(chrome);
  art::rounded_rectangle(cr, KnobCx - 6, shaft_bottom - 5, 12, 5, 1.5);
  art::fill_vertical_gradient(cr, shaft_bottom - 5, shaft_bottom, 0x8A8C8F, 0x3A3B3D);

  // The wheel: tyre, the groove round its tread, the disc and its hub.
  art::fill_shaded_disc(cr, KnobCx, KnobCy, KnobRadius, 0xFFFFFF, 0x9C9C98);
  art::stroke_circle(cr, KnobCx, KnobCy, KnobRadius - 2.6, 0.9, 0x6C6C68);
  art::fill_shaded_disc(cr, KnobCx, KnobCy, KnobRadius - 4.2, 0xF2F2EE, 0xB4B4AE);
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3;
    cairo_move_to(cr, KnobCx + 3 * std::cos(a), KnobCy + 3 * std::sin(a));
    cairo_line_to(cr, KnobCx + (KnobRadius - 4.6) * std::cos(a), KnobCy + (KnobRadius - 4.6) * std::sin(a));
  }
  art::set_colour(cr, 0x8C8C88);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  art::fill_shaded_disc(cr, KnobCx, KnobCy, 2.8, 0x9A9C9E, 0x3A3B3D);
  return c.finish(SlotRgb);
}

// The same picture moved by whole pixels, so that up and down are one shape.
art::Image shifted(const art::Image& image, frame::Point by) { return art::crop(image, -by.x, -by.y, image.width, image.height); }

// Every shown pixel of `image` in red at its own lightness: the warning handle
// covers exactly the pixels of the handle it lights.
art::Image tinted_red(const art::Image& image) {
  art::Image out = image;
  for (uint32_t& p : out.pixels) {
    if (p == 0) continue;
    const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const double light = (0.3 * r + 0.59 * g + 0.11 * b) / 255.0;
    const auto red = uint32_t(std::lround(70 + 185 * light));
    const auto other = uint32_t(std::lround(10 + 70 * light * light));
    p = (red << 16) | (other << 8) | other;
  }
  return out;
}

void paint(art::ResourcePack& pack) {
  const art::Image nothing(W, H);  // all key colour
  const art::Image up = paint_handle_up();
  pack.add(Background, paint_background(), art::Depth::Rgb24);
  pack.add(GreenLamps, nothing, art::Depth::Rgb24);
  pack.add(GreenLamps + 1, paint_lamps(0xD8FFC0, 0x22B83A), art::Depth::Rgb24);
  pack.add(RedLamps, nothing, art::Depth::Rgb24);
  pack.add(RedLamps + 1, paint_lamps(0xFFD0B8, 0xD8261A), art::Depth::Rgb24);
  pack.add(Handle, up, art::Depth::Rgb24);
  pack.add(Handle + 1, shifted(up, HandleDownShift), art::Depth::Rgb24);
  pack.add(Warning, nothing, art::Depth::Rgb24);
  pack.add(Warning + 1, tinted_red(up), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
