// The engine start buttons: two round push buttons on black, each a
// near-black face inside a bright pinkish-white ring lit from the left, and
// one button's lit face with its red glow at the top, drawn over either
// button while its starter runs.
#include <cmath>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "engine_start_resources.h"

namespace {

using namespace engine_start;

constexpr uint32_t FaceRgb = 0x181416;
constexpr uint32_t GlowRgb = 0xB8322A;
constexpr uint32_t DullGlowRgb = 0x701C1A;

void add_stop(cairo_pattern_t* p, double at, uint32_t rgb, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                                    alpha);
}

// Every face stands at the same place in its light's bitmap, so one lit face
// serves both buttons.
// The face fills the light's bitmap but for its corners, where the ring shows.
constexpr double FaceCentreX = FaceSize.width / 2.0;
constexpr double FaceCentreY = FaceSize.height / 2.0;
constexpr double FaceRadius = 8.8;
constexpr double RingOuter = 11.8;

// The glow at the middle of the face's top edge, x 9 to 13 of the light's
// bitmap; `strength` 1 is the lit button.
void paint_face(cairo_t* cr, double cx, double cy, double strength) {
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);
  if (strength <= 0) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, FaceRadius, 0, 2 * M_PI);
  cairo_clip(cr);
  const double gx = cx + 2, gy = cy - 7;
  cairo_pattern_t* glow = cairo_pattern_create_radial(gx, gy, 0.3, gx, gy, 5.5);
  add_stop(glow, 0, GlowRgb, strength);
  add_stop(glow, 0.55, DullGlowRgb, 0.8 * strength);
  add_stop(glow, 1, FaceRgb, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_restore(cr);
}

void paint_button(cairo_t* cr, double cx, double cy, double glow) {
  // The ring, brightest on the left where the light comes from.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, RingOuter, 0, 2 * M_PI);
  cairo_pattern_t* ring = cairo_pattern_create_linear(cx - RingOuter, cy - RingOuter, cx + RingOuter, cy + RingOuter);
  cairo_pattern_add_color_stop_rgb(ring, 0, 1.0, 0.95, 0.96);
  cairo_pattern_add_color_stop_rgb(ring, 0.5, 0.94, 0.82, 0.85);
  cairo_pattern_add_color_stop_rgb(ring, 1, 0.62, 0.48, 0.52);
  cairo_set_source(cr, ring);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
  art::stroke_circle(cr, cx, cy, FaceRadius + 0.5, 0.8, 0x6A5458);  // the ring's inner shadow
  paint_face(cr, cx, cy, glow);
}

art::Image paint_buttons() {
  art::Canvas c(PanelSize.width, PanelSize.height);
  // The left button's face shows a faint red at its top even while dark;
  // lit, the glow is much brighter, so the two states stay apart.
  paint_button(c.cr(), LeftFace.x + FaceCentreX, LeftFace.y + FaceCentreY, 0.28);
  paint_button(c.cr(), RightFace.x + FaceCentreX, RightFace.y + FaceCentreY, 0);
  return c.finish();
}

// The lit face alone; the ring's corners of the bitmap stay the key colour.
art::Image paint_lit_face() {
  art::Canvas c(FaceSize.width, FaceSize.height);
  paint_face(c.cr(), FaceCentreX, FaceCentreY, 1);
  return c.finish(0x000000, 128);
}

void paint(art::ResourcePack& pack) {
  pack.add(ButtonsBitmap, paint_buttons(), art::Depth::Palette8);
  pack.add(LitFaceBitmap, paint_lit_face(), art::Depth::Palette8);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
