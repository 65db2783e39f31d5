// Where things stand on the indexer's 24 x 80 plate, and the bitmaps' resource
// ids. The declarations and the painter read the same numbers, so every lit
// symbol lies exactly over its outline on the plate.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace aoa_indexer {

inline constexpr int32_t PlateBitmap = 0x1000;
// Each light's state 0 (dark) bitmap; state 1 (lit) is the next id.
inline constexpr int32_t BottomChevronBitmap = 0x1100;
inline constexpr int32_t TopChevronBitmap = 0x1200;
inline constexpr int32_t RingBitmap = 0x1300;

inline constexpr frame::Size PlateSize{24, 80};

// The three windows, top to bottom; each symbol is centred in its window.
inline constexpr frame::Box TopWindow{3, 3, 18, 22};
inline constexpr frame::Box MiddleWindow{3, 29, 18, 22};
inline constexpr frame::Box BottomWindow{3, 55, 18, 22};

inline constexpr uint32_t AmberRgb = 0xC6845A;  // the upward chevron, lit
inline constexpr uint32_t RedRgb = 0xA53129;    // the downward chevron, lit
inline constexpr uint32_t GreenRgb = 0x00FF00;  // the ring, lit

}  // namespace aoa_indexer
