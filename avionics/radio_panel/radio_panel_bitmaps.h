// The radio management display's bitmaps and size, shared by the
// declarations, the painter and the tests. Both bitmaps are the key colour
// throughout: the display draws nothing but its text.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace radio_panel {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t OverlayBitmap = 0x1001;  // over the background, not drawn without power

inline constexpr frame::Size PanelSize{80, 150};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 80;

}  // namespace radio_panel
