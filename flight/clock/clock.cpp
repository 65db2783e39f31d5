// "Clock": an analogue clock over a 12-hour dial, its hour, minute and second
// hands each bound straight to one of the host's time variables. No element
// has a callback and the module keeps no state; the dial and the hands share
// one failure list that declares nothing, so no failure touches the clock.
#include "clock_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace clock_dial;

namespace {

constinit auto NoFailures = no_failures();

constinit auto SecondCalibration = calibration(SixtyScale);
constinit auto MinuteCalibration = calibration(SixtyScale);
constinit auto HourCalibration = calibration(HourScale);

constexpr uint32_t HandFlags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;

// Drawn last, so the hour hand lies on top.
constinit NeedleElement HourHand = {
    .header = {.kind = ElementKind::Needle, .resource_id = HourHandBitmap, .position = HandCentre,
               .pivot = HandPivot, .gauge_header = &ModuleGauge, .failure_list = NoFailures.data(),
               .image_flags = HandFlags},
    .variable = bind(token::Hour),
    .calibration = HourCalibration.data(),
    .calibration_rows = HourCalibration.size(),
    .turning_rate = HandTurningRate,
};

constinit auto MinuteHandChildren = children({&HourHand.header});

constinit NeedleElement MinuteHand = {
    .header = {.kind = ElementKind::Needle, .resource_id = MinuteHandBitmap, .position = HandCentre,
               .pivot = HandPivot, .gauge_header = &ModuleGauge, .children = MinuteHandChildren.data(),
               .failure_list = NoFailures.data(), .image_flags = HandFlags},
    .variable = bind(token::Minute),
    .calibration = MinuteCalibration.data(),
    .calibration_rows = MinuteCalibration.size(),
    .turning_rate = HandTurningRate,
};

constinit auto SecondHandChildren = children({&MinuteHand.header});

constinit NeedleElement SecondHand = {
    .header = {.kind = ElementKind::Needle, .resource_id = SecondHandBitmap, .position = HandCentre,
               .pivot = HandPivot, .gauge_header = &ModuleGauge, .children = SecondHandChildren.data(),
               .failure_list = NoFailures.data(), .image_flags = HandFlags},
    .variable = bind(token::Second),
    .calibration = SecondCalibration.data(),
    .calibration_rows = SecondCalibration.size(),
    .turning_rate = HandTurningRate,
};

constinit auto DialChildren = children({&SecondHand.header});

// Luminous, so the numerals stay lit at night.
constinit StaticImageElement Dial = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = FaceBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = DialChildren.data(), .failure_list = NoFailures.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
};

constinit auto BackgroundChildren = children({&Dial.header});

constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());

// A tooltip over the whole clock; it takes no clicks.
constinit auto MouseAreas = tooltip_areas({0, 0, GaugeSize.width, GaugeSize.height}, help_id::Clock);

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Clock",
               .root_slot = Root.data(),
               .default_width_mm = 68,
               .mouse_areas = MouseAreas.data()});
