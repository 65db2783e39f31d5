// The @NAME@ buttons' numbers, shared by their declaration and their painter.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace @NAME@_gauge {

// What the window shows: @TOKEN_MEANING@ (@TOKEN_UNIT@), as a whole number.
// `panel tokens` lists what else can be read.
inline constexpr uint32_t Token = @TOKEN@;  // @TOKEN_NAME@
// What the two buttons send, again and again while held.
inline constexpr uint32_t DownKeyEvent = @DOWN_KEY_EVENT@;  // @DOWN_KEY_EVENT_NAME@
inline constexpr uint32_t UpKeyEvent = @UP_KEY_EVENT@;      // @UP_KEY_EVENT_NAME@

inline constexpr int32_t BackgroundBitmap = 0x1000;

inline constexpr frame::Size PlateSize{90, 40};
inline constexpr frame::Box DownButton{4, 8, 24, 24};
inline constexpr frame::Box UpButton{62, 8, 24, 24};
inline constexpr frame::Point WindowPosition{31, 12};  // the text window's top-left
inline constexpr frame::Size WindowSize{28, 16};
inline constexpr uint32_t WindowChars = 4;  // "9999", or "-999"

inline constexpr uint32_t TextRgb = 0x7CFC7C;
inline constexpr uint32_t WindowRgb = 0x101410;

}  // namespace @NAME@_gauge
