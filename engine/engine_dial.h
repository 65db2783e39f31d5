// The round engine dial shared by the rpm, exhaust temperature, oil pressure
// and fuel flow gauges, a needle dial (frame/needle_dial.h) in the family's
// own proportions: an all-key background that only gives the gauge its
// extent, the lit dial face, and one or two needles (needle R above needle L)
// turning about the dial centre, the face and every needle sharing one
// failure list, and a tooltip over the whole background.
#pragma once

#include <cstdint>

#include "frame/needle_dial.h"

namespace engine_dial {

using frame::needle_dial::Dial;
using frame::needle_dial::NeedleBinding;

// Bitmap resource ids, the same in every engine dial. The painters add the
// pictures under these ids and the declarations name them.
inline constexpr frame::needle_dial::Bitmaps Bitmaps{};
inline constexpr int32_t BackgroundBitmap = Bitmaps.background;  // all key colour
inline constexpr int32_t FaceBitmap = Bitmaps.face;
inline constexpr int32_t FirstNeedleBitmap = Bitmaps.first_needle;       // the single needle, or needle L
inline constexpr int32_t SecondNeedleBitmap = Bitmaps.first_needle + 1;  // needle R of the two-needle dials

// Every needle bitmap is 38 x 13, pointing right, turning about (6, 6).
inline constexpr frame::Point NeedlePivot{6, 6};
inline constexpr int NeedleWidth = 38;
inline constexpr int NeedleHeight = 13;

// An engine dial of the given size, its needles turning about `centre`, its
// tooltip over the whole background.
constexpr frame::needle_dial::DialSpec spec(frame::Size size, frame::Point centre, uint32_t help_id) {
  return frame::needle_dial::with_tooltip(Bitmaps, centre, NeedlePivot, {0, 0, size.width, size.height}, help_id);
}

}  // namespace engine_dial
