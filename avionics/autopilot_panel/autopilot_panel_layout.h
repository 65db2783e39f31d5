// Where things stand on the autopilot panel's 175 x 220 background. The
// gauge's declarations and the painter of its bitmaps read the same numbers,
// so every icon and mouse area lies exactly over what the background shows.
#pragma once

#include <cstdint>

#include "avionics/screen_text.h"
#include "frame/geometry.h"

namespace autopilot_layout {

inline constexpr frame::Size Background{175, 220};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 175;

// Bitmap resource ids. Each two-state icon shows its id (released, off,
// dark) and the next (pressed, on, lit).
namespace bitmap {
inline constexpr int32_t Background = 0x1000;
inline constexpr int32_t NightLayer = 0x1010;  // what the panel lights show at night
inline constexpr int32_t Lever = 0x1100;
inline constexpr int32_t HdgCap = 0x1400;
inline constexpr int32_t SpdCap = 0x1500;
inline constexpr int32_t MachCap = 0x1600;
inline constexpr int32_t NavCap = 0x1700;
inline constexpr int32_t StepUpCap = 0x1800;
inline constexpr int32_t StepDownCap = 0x1900;
inline constexpr int32_t YdCap = 0x2000;
inline constexpr int32_t AltCap = 0x2010;
inline constexpr int32_t Lamp = 0x3000;
inline constexpr int32_t ModeDot = 0x4000;  // every dot of the screen
}  // namespace bitmap

// The push button caps, 20 x 17 each. Row 1 stands at y 15, row 2 at y 37/38.
inline constexpr frame::Size Cap{20, 17};
inline constexpr frame::Point HdgCap{53, 15};
inline constexpr frame::Point AltCap{76, 15};
inline constexpr frame::Point NavCap{98, 15};
inline constexpr frame::Point SpdCap{121, 15};
inline constexpr frame::Point StepUpCap{54, 37};
inline constexpr frame::Point StepDownCap{76, 37};
inline constexpr frame::Point YdCap{99, 38};
inline constexpr frame::Point MachCap{122, 38};
// A cap's box on the panel, and the whole cap from its own top-left.
constexpr frame::Box cap_box(frame::Point at) { return {at.x, at.y, Cap.width, Cap.height}; }
inline constexpr frame::Box WholeCap{0, 0, Cap.width, Cap.height};

// The lever switch seen end-on, and the small lamp to its left.
inline constexpr frame::Box Lever{150, 5, 23, 26};
inline constexpr frame::Box Lamp{115, 4, 8, 8};

// The two knobs, each split into a lower (left) and an upper (right) half.
inline constexpr frame::Box LeftKnob{19, 39, 26, 28};
inline constexpr frame::Box RightKnob{150, 40, 26, 28};

// The display unit: its screen, the keypad beside it, the key column at the
// right edge and the rows of alphanumeric keys along the bottom.
inline constexpr frame::Box Screen{0, 93, 81, 61};
inline constexpr frame::Box Keypad{85, 93, 56, 61};
inline constexpr frame::Box KeyColumn{146, 93, 28, 61};
inline constexpr frame::Box KeyRows{0, 165, 175, 54};
// The two lowest keys of the bottom rows' left-hand column step the selected speed.
inline constexpr frame::Box SpeedKeys{1, 192, 13, 25};
inline constexpr frame::Box SpeedUpKey{1, 192, 12, 12};
inline constexpr frame::Box SpeedDownKey{2, 205, 12, 12};

// The screen's mode dots, 10 x 9, one under each mode name.
inline constexpr frame::Size Dot{10, 9};
inline constexpr int DotRow = 144;
inline constexpr frame::Point HdgDot{8, DotRow};
inline constexpr frame::Point AltDot{22, DotRow};
inline constexpr frame::Point NavDot{38, DotRow};
inline constexpr frame::Point SpdDot{54, DotRow};
inline constexpr frame::Point YdDot{70, DotRow};

// The screen's background, which the text boxes and the dots are filled with.
inline constexpr unsigned ScreenRgb = avionics_screen::ScreenRgb;

}  // namespace autopilot_layout
