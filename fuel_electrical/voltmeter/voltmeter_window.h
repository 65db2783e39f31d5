// The voltmeter's window, shared by the module (whose text box is filled
// with the window's main colour) and by the painter of its dithered picture.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace voltmeter {

inline constexpr frame::Size Background{27, 15};

namespace resource {
inline constexpr int32_t Background = 0x1000;
}  // namespace resource

// The reading's box over the window.
inline constexpr frame::Point TextPosition{2, 2};
inline constexpr frame::Size TextBox{23, 9};

inline constexpr uint32_t ReadingRgb = 0xE90000;

// The window's dither, darkest last, with how many pixels of each colour it holds.
struct DitherColour {
  uint32_t rgb;
  int pixels;
};
inline constexpr DitherColour WindowMain{0x6B2121, 233};
inline constexpr DitherColour WindowGlint{0x422129, 8};
inline constexpr DitherColour WindowDark{0x312121, 143};
inline constexpr DitherColour WindowDarkest{0x291821, 21};
static_assert(WindowMain.pixels + WindowGlint.pixels + WindowDark.pixels + WindowDarkest.pixels ==
              Background.width * Background.height);

}  // namespace voltmeter
