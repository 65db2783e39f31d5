// "vandorasi": the airspeed dial in knots with its needle, a speed marker the
// pilot sets with two click areas, and two windows in the middle of the dial,
// the Mach number above and the airspeed in knots below. An older-style
// gauge: it installs, registers and unregisters its own mouse areas.
#include <algorithm>
#include <cstdio>

#include "airspeed_mach_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace airspeed_mach;

namespace {


constexpr double AirspeedLimit = 800;  // the end of the scale
constexpr int32_t MachUnitsPerHundredth = 204;

constexpr int32_t SpeedMarkerStart = 150;
constexpr int32_t SpeedMarkerStep = 10;
constexpr int32_t SpeedMarkerLowest = 50;
constexpr int32_t SpeedMarkerHighest = 260;

// The speed marker setting in knots: one per loaded module, shared by every
// instance of the gauge, and untouched by install and kill.
constinit int32_t SpeedMarkerSetting = SpeedMarkerStart;

double SpeedMarkerCallback(ModuleVar* var);
double AirspeedLimitCallback(ModuleVar* var);
double MachTextCallback(double value);
double AirspeedTextCallback(double value);
int32_t SpeedMarkerDownClick(Point* click, uint32_t mouse_flags);
int32_t SpeedMarkerUpClick(Point* click, uint32_t mouse_flags);

// The two needles share one scale but each carries its own copy of the rows.
constinit auto SpeedMarkerCalibration = calibration(AirspeedScale);
constinit auto AirspeedCalibration = calibration(AirspeedScale);

constinit auto FrozenByKey1 = failures({{failure_key::PitotIcing, FailureAction::Freeze}});

constinit NeedleElement SpeedMarker = needle_610({
    .resource_id = SpeedMarkerBitmap,
    .centre = DialCentre,
    .pivot = {0, 4},
    .failure_list = nullptr,
    .token = 0,
    .callback = SpeedMarkerCallback,
    .calibration = SpeedMarkerCalibration.data(),
    .calibration_rows = SpeedMarkerCalibration.size(),
});

constinit NeedleElement AirspeedNeedle = needle_610({
    .resource_id = AirspeedNeedleBitmap,
    .centre = DialCentre,
    .pivot = {3, 3},
    .failure_list = FrozenByKey1.data(),
    .token = token::Airspeed,
    .callback = AirspeedLimitCallback,
    .calibration = AirspeedCalibration.data(),
    .calibration_rows = AirspeedCalibration.size(),
});

constexpr uint32_t WindowChars = 4;

// A window: the text its callback writes from the token, amber on black,
// bright at night.
constexpr StringElement amber_window(Point at, uint32_t token, ValueCallback callback) {
  return {
      .header = {.kind = ElementKind::String, .resource_id = -1, .position = at, .gauge_header = &ModuleGauge,
                 .image_flags = ImageFlags::Bright | ImageFlags::Erase},
      .variables = {bind(token), bind(0), bind(0)},
      .callback = callback,
      .box = WindowBox,
      .foreground_rgb = AmberRgb,
      .background_rgb = 0x000000,
      .highlight_rgb = AmberRgb,
      .font_face = "Courier New",
      .font_weight = 400,
      .font_charset = 1,
      .draw_text_flags = DrawTextFlags::CentredLine,
      .max_chars = WindowChars,
      .highlights = nullptr,
  };
}

constinit StringElement MachWindow = amber_window(MachWindowAt, token::Mach, MachTextCallback);
constinit StringElement AirspeedWindow = amber_window(AirspeedWindowAt, token::Airspeed, AirspeedTextCallback);

constinit StaticImageElement Overlay = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = OverlayBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
};

constinit auto BackgroundChildren = children({
    &SpeedMarker.header,
    &AirspeedNeedle.header,
    &MachWindow.header,
    &AirspeedWindow.header,
    &Overlay.header,
});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = DialBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .failure_list = FrozenByKey1.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Transparent},
};

// The marker knob: two halves side by side in the black lower left corner.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    child({6, 94, 10, 20}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, SpeedMarkerDownClick),
    child({17, 94, 10, 20}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, SpeedMarkerUpClick),
    end_parent(),
});

// Older-style gauges end nothing in the root slot; only its first entry is read.
constinit ElementHeader* Root[] = {&Background.header};

// The marker is a needle on the airspeed scale whose value is the setting.
double SpeedMarkerCallback(ModuleVar* var) {
  var->value.number = static_cast<double>(SpeedMarkerSetting);
  return var->value.number;
}

// The needle stops at the end of the scale; the window below still shows the
// raw airspeed.
double AirspeedLimitCallback(ModuleVar* var) {
  if (var->value.number > AirspeedLimit) var->value.number = AirspeedLimit;
  return var->value.number;
}

double MachTextCallback(double value) {
  if (MachWindow.text == nullptr) return value;
  // The value as a 32-bit integer is its whole number's low 32 bits in two's
  // complement (2^32 + 204 reads 204); NaN and the infinities read 0.
  int32_t hundredths = wrap_i32(value) / MachUnitsPerHundredth;
  // Choice: from Mach 1 on the window reads the true Mach number (1.00 to a pinned 9.99) rather than a stuck 0.99, and below zero it reads 0. 0.
  hundredths = std::clamp(hundredths, 0, 999);
  if (hundredths < 100) {
    std::snprintf(MachWindow.text, MachWindow.max_chars + 1, "%2s%2d", "0.", hundredths);
  } else {
    std::snprintf(MachWindow.text, MachWindow.max_chars + 1, "%d.%02d", hundredths / 100, hundredths % 100);
  }
  return value;
}

double AirspeedTextCallback(double value) {
  if (AirspeedWindow.text == nullptr) return value;
  // Choice: airspeeds beyond what 4 characters hold are pinned at -999 and 9999, so the window stays a number.
  // The whole number as a 32-bit integer, as for the Mach number.
  const int32_t knots = std::clamp(wrap_i32(value), -999, 9999);
  std::snprintf(AirspeedWindow.text, AirspeedWindow.max_chars + 1, "%3d", knots);
  return value;
}

int32_t SpeedMarkerDownClick(Point*, uint32_t) {
  SpeedMarkerSetting = std::max(SpeedMarkerSetting - SpeedMarkerStep, SpeedMarkerLowest);
  return 0;
}

int32_t SpeedMarkerUpClick(Point*, uint32_t) {
  SpeedMarkerSetting = std::min(SpeedMarkerSetting + SpeedMarkerStep, SpeedMarkerHighest);
  return 0;
}

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge_610("vandorasi", Root, lifecycle_610<MouseAreas>(), DefaultWidthMm);
