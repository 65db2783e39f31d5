// Painting the single-needle flight dials: the black backgrounds, numerals
// kept inside the ticks whatever their width, and needle bitmaps.
#pragma once

#include <cairo.h>

#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/image.h"
#include "art/paint.h"
#include "frame/geometry.h"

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

// The same needle painted onto a dial at `angle_deg` clockwise from straight up.
inline void paint_needle_at(cairo_t* cr, frame::Point position, double angle_deg, const art::NeedleStyle& style) {
  cairo_save(cr);
  cairo_translate(cr, position.x, position.y);
  cairo_rotate(cr, (angle_deg - 90.0) * M_PI / 180.0);
  art::paint_needle(cr, 0, 0, style);
  cairo_restore(cr);
}

}  // namespace flight::single_needle_dial_art
