// "NPIright": the right engine's exhaust nozzle position on a round dial. The
// needle's callback shapes the reading before it is shown: nothing while the
// right engine stands still, a small lift for readings near closed, and
// readings past the top of the scale brought down to a fifth.
#include "frame/module.h"
#include "nozzle_right_tables.h"

using namespace frame;
using namespace nozzle_right;

namespace {

constexpr double SmallReading = 0.1;
constexpr double SmallReadingLift = 0.05;
constexpr double TopOfRange = 0.79;
constexpr double TopOfRangeScale = 0.2;

// The right engine's rpm, looked up on every update.
constinit ModuleVar RpmRightRecord = bind(token::RpmRight);

double NozzlePositionCallback(ElementHeader* element) {
  double v = reinterpret_cast<NeedleElement*>(element)->variable.value.number;
  host().lookup_var(&RpmRightRecord);
  if (RpmRightRecord.value.number == 0) {
    v = 0;
  } else if (v < SmallReading) {
    v += SmallReadingLift;
  }
  if (v > TopOfRange) v *= TopOfRangeScale;
  return v;
}

constinit auto NozzleCalibration = calibration(NozzleScale);

// One list for the face and the needle.
constinit auto ZeroWithoutPower = failures({{failure_key::PowerLost, FailureAction::Zero}});

constexpr uint32_t LitFlags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;

constinit NeedleElement Needle = {
    .header = {.kind = ElementKind::Needle, .resource_id = NeedleBitmap, .position = DialCentre,
               .pivot = NeedlePivot, .gauge_header = &ModuleGauge, .failure_list = ZeroWithoutPower.data(),
               .image_flags = LitFlags},
    .variable = bind(token::NozzleRight),
    .callback = NozzlePositionCallback,
    .calibration = NozzleCalibration.data(),
    .calibration_rows = NozzleCalibration.size(),
    .turning_rate = 6,
};

constinit auto DialFaceChildren = children({&Needle.header});

constinit StaticImageElement DialFace = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = DialFaceBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = DialFaceChildren.data(),
               .failure_list = ZeroWithoutPower.data(), .image_flags = LitFlags},
};

constinit auto BackgroundChildren = children({&DialFace.header});

// All key colour: it only gives the gauge its extent.
constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = BackgroundBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    parent({0, 0, DialSize.width, DialSize.height}, help_id::NozzlePosition),
    end_parent(),
    end_parent(),
});

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "NPIright",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 72,
    .mouse_areas = MouseAreas.data(),
};
