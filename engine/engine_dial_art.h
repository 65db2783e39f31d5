// Painting the engine dials: the round face with its rim, numerals placed
// through the dial's own scale, the needles, and the pack every engine dial
// carries (all-key background, face, one or two needles).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "art/image.h"
#include "art/pack.h"
#include "art/paint.h"
#include "engine/engine_dial.h"

namespace engine_dial {

inline constexpr uint32_t White = 0xF2F2EC;
inline constexpr uint32_t Green = 0x2FB344;
inline constexpr uint32_t Red = 0xD8322A;

struct FaceStyle {
  double radius;        // of the whole dial, rim included
  double rim_width;
  uint32_t rim_light;   // the rim's lit upper left
  uint32_t rim_dark;
  uint32_t face_top;    // the face, a shade lighter at the top
  uint32_t face_bottom;
};

// The rim and the face, a disc about the dial centre; what lies outside stays key.
void paint_face_disc(cairo_t* cr, frame::Point centre, const FaceStyle& style);

// The dark hub cap over the needles' pivot, painted on the face so that the
// needles' own hubs turn above it.
void paint_hub_ring(cairo_t* cr, frame::Point centre, double radius);

// The needle, pointing right from its pivot (6, 6): a grey hub with a root
// that carries `letter` (none: 0), upright when the needle points straight up,
// and a white pointer along the pivot's line.
art::Image paint_needle(char letter = 0);

// Adds the dial's bitmaps: the all-key background, the face, and the plain
// needle, or needles L and R.
void add_dial_bitmaps(art::ResourcePack& pack, int width, int height, const art::Image& face, int needles);

}  // namespace engine_dial
