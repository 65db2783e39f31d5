// The start buttons' bitmap ids and geometry, shared by the module and by the
// painter: where each button's light (and its click area) stands.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace engine_start {

inline constexpr int32_t ButtonsBitmap = 0x110;
inline constexpr int32_t LitFaceBitmap = 0x100;

inline constexpr frame::Size PanelSize{89, 33};
// One button's lit face; its click area covers exactly the same pixels.
inline constexpr frame::Size FaceSize{18, 15};
inline constexpr frame::Point LeftFace{14, 11};
inline constexpr frame::Point RightFace{60, 12};

}  // namespace engine_start
