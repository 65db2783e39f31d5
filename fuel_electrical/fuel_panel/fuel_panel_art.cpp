// The fuel management panel: a dark grey-brown face with the left and right
// tank switches, each above its red-orange guard, the crossfeed knob between
// them on the fuel line that joins the two sides, and the small selector knob
// at the top centre. The marker's two states are the same picture with one
// flat patch beside that knob.
#include <cmath>
#include <stdexcept>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "fuel_panel_layout.h"

namespace {

using namespace fuel_panel;

constexpr uint32_t FaceTop = 0x564C42;
constexpr uint32_t FaceBottom = 0x40382F;
constexpr uint32_t White = 0xF0EEE8;
constexpr uint32_t GuardRgb = 0xC4502E;
constexpr uint32_t GuardShade = 0x8A3320;

// A tank switch, drawn with its left edge at x: the lever leans up and left
// from its nut to the knob (x 6 to 30, rows 19 to 44 on the left), the guard
// hangs open below it (x 10 to 30, rows 37 to 69).
void paint_tank_switch(cairo_t* cr, double x, const std::string& side) {
  art::paint_text(cr, side, x + 12.5, 5, 6.2, White, art::SansBold);
  art::paint_text(cr, "ON", x + 12.5, 11, 5.4, White, art::SansBold);

  // The guard: a hinged red-orange cover, its hinge at the top.
  art::rounded_rectangle(cr, x + 4.5, 37.5, 20, 32, 3);
  art::fill_vertical_gradient(cr, 37, 70, GuardRgb, GuardShade);
  art::rounded_rectangle(cr, x + 4.5, 37.5, 20, 32, 3);
  art::set_colour(cr, 0x5E2416);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, x + 8, 62, 13, 3);
  art::set_colour(cr, 0x9C3A24);
  cairo_fill(cr);

  // The nut, then the lever up to its knob.
  art::fill_shaded_disc(cr, x + 16.5, 39.5, 5.2, 0xB8B4AC, 0x4A4640);
  const double kx = x + 7.5, ky = 24;
  cairo_new_path(cr);
  cairo_move_to(cr, x + 14.6, 41);
  cairo_line_to(cr, kx - 1.6, ky + 1.2);
  cairo_line_to(cr, kx + 1.6, ky - 1.2);
  cairo_line_to(cr, x + 18.4, 38);
  cairo_close_path(cr);
  art::set_colour(cr, 0xD8D8D4);
  cairo_fill(cr);
  art::fill_circle(cr, kx + 1, ky + 1.5, 4.6, 0x2A2520);  // shadow
  art::fill_shaded_disc(cr, kx, ky, 4.6, 0xFFFFFF, 0x9A9890);
}

art::Image paint_background() {
  art::Canvas c(Background.width, Background.height);
  cairo_t* cr = c.cr();
  const double w = Background.width, h = Background.height;

  cairo_rectangle(cr, 0, 0, w, h);
  art::fill_vertical_gradient(cr, 0, h, FaceTop, FaceBottom);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  art::set_colour(cr, 0x6C6256);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // The fuel line from the left guard through the crossfeed to the right one.
  cairo_rectangle(cr, 28, 50, 58, 3);
  art::fill_vertical_gradient(cr, 50, 53, 0xD8D4CA, 0x8E887C);

  paint_tank_switch(cr, 6, "LEFT");
  paint_tank_switch(cr, 83, "RIGHT");

  // The crossfeed knob: a round dark knob with a white pointer bar.
  art::paint_text(cr, "CROSSFEED", 55.5, 28.2, 4.6, White, art::SansBold);
  art::paint_text(cr, "ON", 55.5, 33.6, 4.6, White, art::SansBold);
  art::fill_shaded_disc(cr, 55.5, 54, 11, 0x8A847A, 0x2C2824);
  art::fill_shaded_disc(cr, 55.5, 54, 8.2, 0x4A453E, 0x1E1B18);
  cairo_rectangle(cr, 54, 42, 3, 24);
  art::set_colour(cr, 0x2A2622);
  cairo_fill(cr);
  cairo_rectangle(cr, 54.8, 42.5, 1.4, 9);
  art::set_colour(cr, White);
  cairo_fill(cr);

  // The small selector knob at the top centre, and the fittings at the bottom.
  art::fill_shaded_disc(cr, 57.5, 8.5, 5.4, 0x5A544C, 0x181614);
  art::fill_circle(cr, 57.5, 8.5, 1.2, 0x8C867C);
  for (double fx : {49.5, 61.5}) art::paint_screw(cr, fx, 72.5, 2.2);
  cairo_rectangle(cr, 52, 70, 7, 5);
  art::set_colour(cr, 0x7A7266);
  cairo_fill(cr);

  // Kept one colour short of a full palette, so that every state (the
  // background and one patch colour) goes into its palette unchanged.
  return art::reduced_colours(c.finish(), 254);
}

art::Image with_patch(const art::Image& background, const Patch& patch) {
  art::Image out = background;
  int painted = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      if (patch.covers(x, y)) {
        out.at(x, y) = PatchRgb;
        ++painted;
      }
  if (painted != patch.pixels) throw std::logic_error("a marker patch covers " + std::to_string(painted) + " pixels");
  return out;
}

void paint(art::ResourcePack& pack) {
  const art::Image background = paint_background();
  pack.add(resource::Background, background, art::Depth::Palette8);
  pack.add(resource::MarkerLeft, with_patch(background, LeftPatch), art::Depth::Palette8);
  pack.add(resource::MarkerRight, with_patch(background, RightPatch), art::Depth::Palette8);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
