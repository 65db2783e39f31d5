// Where things stand on the fuel management panel's 112 x 78 picture. The
// gauge's declarations and the painter of its bitmaps read the same numbers,
// so the click columns lie over the controls the picture shows and the
// marker's patches where the states say.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace fuel_panel {

inline constexpr frame::Size Background{112, 78};

// Bitmap resource ids. The marker's state 0 is the background itself.
namespace resource {
inline constexpr int32_t Background = 0x1000;
inline constexpr int32_t MarkerFirstState = 0x1000;
inline constexpr int32_t MarkerLeft = 0x1001;   // state 1
inline constexpr int32_t MarkerRight = 0x1002;  // state 2
}  // namespace resource

inline constexpr uint32_t MarkerStates = 3;

// Full-height click columns over the three controls; x 37 to 43 and 67 to 78
// between them take no clicks.
inline constexpr frame::Box LeftSwitchColumn{0, 0, 37, 78};
inline constexpr frame::Box CrossfeedColumn{44, 0, 23, 78};
inline constexpr frame::Box RightSwitchColumn{79, 0, 33, 78};

// A marker patch: the pixels of `box` whose centres lie within the ellipse,
// in one flat colour. The ellipses are chosen so that each patch fills its
// box to the edges with exactly `pixels` pixels.
struct Patch {
  frame::Box box;
  double centre_x, centre_y;
  double radius_x, radius_y;
  int pixels;

  constexpr bool covers(int x, int y) const {
    if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) return false;
    const double dx = (x + 0.5 - centre_x) / radius_x, dy = (y + 0.5 - centre_y) / radius_y;
    return dx * dx + dy * dy <= 1;
  }
};

inline constexpr uint32_t PatchRgb = 0xB55239;
// Left and right of the small knob at the top centre.
inline constexpr Patch LeftPatch{{34, 6, 15, 13}, 41.25, 12.25, 8.6, 6.4, 166};
inline constexpr Patch RightPatch{{65, 4, 14, 17}, 72.25, 12.5, 6.8, 8.2, 176};

}  // namespace fuel_panel
