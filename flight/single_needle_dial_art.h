// Painting the single-needle flight dials: the black backgrounds, numerals
// kept inside the ticks whatever their width, and needle bitmaps.
#pragma once

#include <cairo.h>

#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/image.h"
#include "art/paint.h"
#include "art/pack.h"
#include "frame/geometry.h"
#include "frame/needle_dial.h"

namespace flight::single_needle_dial_art {

// The background of a dial that shows nothing of its own: all key colour.
// The radar altimeter and the angle-of-attack dial carry the same one.
inline constexpr frame::Size SharedBlackBackground{68, 68};
inline art::Image black_background(frame::Size size) { return art::Image(size.width, size.height); }

// A needle bitmap pointing right from its pivot, the host turns it about the pivot.
inline art::Image paint_needle_bitmap(frame::Size size, frame::Point pivot, const art::NeedleStyle& style) {
  art::Canvas c(size.width, size.height);
  art::paint_needle(c.cr(), pivot.x, pivot.y, style);
  return c.finish();
}

// The slim grey needle with a white tip that the radar altimeter and the
// angle-of-attack dial share, of their own lengths.
inline art::NeedleStyle slim_needle(double length, double tip_length, uint32_t tip_rgb) {
  return {
      .length = length,
      .hub_radius = 4,
      .shaft_width = 1.6,
      .tip_length = tip_length,
      .tip_width = 2.6,
      .hub_rgb = 0x707070,
      .shaft_rgb = 0x8A8A8A,
      .tip_rgb = tip_rgb,
  };
}

// Adds a dial's three pictures under its bitmap ids, in 24-bit colour.
inline void add_dial_bitmaps(art::ResourcePack& pack, const frame::needle_dial::Bitmaps& ids,
                             const art::Image& background, const art::Image& face, const art::Image& needle) {
  pack.add(ids.background, background, art::Depth::Rgb24);
  pack.add(ids.face, face, art::Depth::Rgb24);
  pack.add(ids.first_needle, needle, art::Depth::Rgb24);
}

// The same needle painted onto a dial at `angle_deg` clockwise from straight up.
inline void paint_needle_at(cairo_t* cr, frame::Point position, double angle_deg, const art::NeedleStyle& style) {
  cairo_save(cr);
  cairo_translate(cr, position.x, position.y);
  cairo_rotate(cr, (angle_deg - 90.0) * M_PI / 180.0);
  art::paint_needle(cr, 0, 0, style);
  cairo_restore(cr);
}

}  // namespace flight::single_needle_dial_art
