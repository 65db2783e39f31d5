// "Vandor Altimeter": three digit drums (ten-thousands, thousands, hundreds of
// feet), a needle turning once per thousand feet over a dial numbered 0 to 9,
// and the barometric setting in millibars with its knob. An older-style gauge:
// it installs its own mouse areas, and its update routine splits the altitude
// into the remainders the drums and the needle read before the host updates
// the elements.
#include <algorithm>
#include <cstdio>

#include "baro_altimeter_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace baro_altimeter;

namespace {


// The module's own binding of the altitude: the only one its callbacks read.
constinit ModuleVar AltitudeVar = bind(token::Altitude);

// Rewritten by every update routine before the elements are updated.
constinit int32_t Altitude = 0;
constinit int32_t ThousandsRemainder = 0;
constinit int32_t HundredsRemainder = 0;

double DrumFixedCallback(ModuleVar* var);
double TenThousandsDigitCallback(ModuleVar* var);
double ThousandsDigitCallback(ModuleVar* var);
double HundredsDigitCallback(ModuleVar* var);
double HundredsNeedleCallback(ModuleVar* var);
double BaroTextCallback(double value);
int32_t BaroDownClick(Point* click, uint32_t mouse_flags);
int32_t BaroUpClick(Point* click, uint32_t mouse_flags);

constinit auto HundredsCalibration = calibration(HundredsScale);

// The drums and the needle stop together under either failure.
constinit auto FrozenByKeys1And19 = failures({{failure_key::PitotIcing, FailureAction::Freeze}, {failure_key::StaticBlocked, FailureAction::Freeze}});

constinit NeedleElement HundredsNeedle = needle_610({
    .resource_id = HundredsNeedleBitmap,
    .centre = DialCentre,
    .pivot = {6, 6},
    .failure_list = FrozenByKeys1And19.data(),
    .token = token::Altitude,
    .callback = HundredsNeedleCallback,
    .calibration = HundredsCalibration.data(),
    .calibration_rows = HundredsCalibration.size(),
});

constinit auto BaroWindowChildren = children({&HundredsNeedle.header});

constinit StringElement BaroWindow = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = {54, 57},
               .gauge_header = &ModuleGauge, .children = BaroWindowChildren.data(),
               .image_flags = ImageFlags::Bright | ImageFlags::Erase},
    .variables = {bind(token::BaroSetting), bind(0), bind(0)},
    .callback = BaroTextCallback,
    .box = {26, 10},
    .foreground_rgb = AmberRgb,
    .background_rgb = 0x000000,
    .highlight_rgb = AmberRgb,
    .font_face = "Courier New",
    .font_weight = 400,
    .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = 4,
    .highlights = nullptr,
};

// A drum never moves sideways: its x axis has the range 0 to 0.
constexpr MovingImageAxis FixedAxis = {
    .variable = bind(0),
    .callback = DrumFixedCallback,
    .minimum = 0,
    .maximum = 0,
};

constexpr MovingImageAxis digit_axis(ModuleVarCallback digit) {
  return {.variable = bind(token::Altitude), .callback = digit, .minimum = DrumFirstDigit, .maximum = DrumLastDigit};
}

constexpr uint32_t DrumFlags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;

constinit auto HundredsDrumChildren = children({&BaroWindow.header});

constinit MovingImageElement HundredsDrumStrip = {
    .header = {.kind = ElementKind::MovingImage, .resource_id = HundredsDrumBitmap, .position = {58, 44},
               .gauge_header = &ModuleGauge, .children = HundredsDrumChildren.data(),
               .failure_list = FrozenByKeys1And19.data(), .image_flags = DrumFlags},
    .x = FixedAxis,
    .y = digit_axis(HundredsDigitCallback),
};

constinit auto ThousandsDrumChildren = children({&HundredsDrumStrip.header});

constinit MovingImageElement ThousandsDrumStrip = {
    .header = {.kind = ElementKind::MovingImage, .resource_id = ThousandsDrumBitmap, .position = {37, 42},
               .gauge_header = &ModuleGauge, .children = ThousandsDrumChildren.data(),
               .failure_list = FrozenByKeys1And19.data(), .image_flags = DrumFlags},
    .x = FixedAxis,
    .y = digit_axis(ThousandsDigitCallback),
};

constinit auto TenThousandsDrumChildren = children({&ThousandsDrumStrip.header});

constinit MovingImageElement TenThousandsDrumStrip = {
    .header = {.kind = ElementKind::MovingImage, .resource_id = TenThousandsDrumBitmap, .position = {27, 42},
               .gauge_header = &ModuleGauge, .children = TenThousandsDrumChildren.data(),
               .failure_list = FrozenByKeys1And19.data(), .image_flags = DrumFlags},
    .x = FixedAxis,
    .y = digit_axis(TenThousandsDigitCallback),
};

constinit auto DialFaceChildren = children({&TenThousandsDrumStrip.header});

// Luminous, so the numerals stay lit at night while the bezel darkens. With
// no variable it always shows its one state.
constinit IconElement DialFace = {
    .header = {.kind = ElementKind::Icon, .resource_id = BarometricDialBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = DialFaceChildren.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(0),
    .switch_mode = 0,  // a single state never moves between states
    .state_count = 1,
    .scroll = {0, 0},
};

constinit auto BackgroundChildren = children({&DialFace.header});

constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());

// The barometric knob: its left half lowers the setting, its right half raises it.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    child({1, 78, 9, 20}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, BaroDownClick),
    child({11, 78, 9, 20}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, BaroUpClick),
    end_parent(),
});

// Older-style gauges end nothing in the root slot; only its first entry is read.
constinit ElementHeader* Root[] = {&Background.header};

// Reduces the altitude below 10000 and then below 1000, as the drums read it.
// A negative altitude is never reduced: both remainders equal it. For the
// rest repeated subtraction is the remainder of a division.
void update_with_remainders() {
  host().lookup_var(&AltitudeVar);
  // The altitude as a 32-bit integer: its whole number's low 32 bits in two's
  // complement (2^31 feet reads -2^31); NaN and the infinities read 0.
  Altitude = wrap_i32(AltitudeVar.value.number);
  ThousandsRemainder = Altitude >= 10000 ? Altitude % 10000 : Altitude;
  HundredsRemainder = ThousandsRemainder >= 1000 ? ThousandsRemainder % 1000 : ThousandsRemainder;
  forward_update();
}

// Whole multiples of `unit` in `feet` as one drum digit: none below one unit
// (negative altitudes included), and the drum stops at 9.
double drum_digit(int32_t feet, int32_t unit) { return feet < unit ? 0.0 : std::min(feet / unit, 9); }

double DrumFixedCallback(ModuleVar*) { return 1.0; }

double TenThousandsDigitCallback(ModuleVar*) { return drum_digit(Altitude, 10000); }

double ThousandsDigitCallback(ModuleVar*) { return drum_digit(ThousandsRemainder, 1000); }

double HundredsDigitCallback(ModuleVar*) { return drum_digit(HundredsRemainder, 100); }

// One turn per thousand feet: at 0 on every whole thousand.
double HundredsNeedleCallback(ModuleVar*) { return HundredsRemainder; }

double BaroTextCallback(double value) {
  if (BaroWindow.text == nullptr) return value;
  // Choice: a setting beyond what 4 characters hold is pinned at -999 or 9999, so the window stays a number.
  // The whole number as a 32-bit integer, as for the altitude.
  const int32_t millibars = std::clamp(wrap_i32(value), -999, 9999);
  std::snprintf(BaroWindow.text, BaroWindow.max_chars + 1, "%4d", millibars);
  return value;
}

int32_t BaroDownClick(Point*, uint32_t) {
  host().trigger_key_event(key_event::BaroDown, 1);
  return 0;
}

int32_t BaroUpClick(Point*, uint32_t) {
  host().trigger_key_event(key_event::BaroUp, 1);
  return 0;
}

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_610("Vandor Altimeter", Root, lifecycle_610<MouseAreas>(update_with_remainders), DefaultWidthMm);
