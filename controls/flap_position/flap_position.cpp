// "Flap": the flap position dial. The needle does not follow the flaps
// continuously: the flap position is sorted into three bands, each shown at
// one fixed place on the dial, UP, the 60 percent mark or DOWN.
#include "flap_position_dial.h"
#include "frame/module.h"

using namespace frame;
using namespace flap_position;

namespace {

// Each band includes its upper limit.
constexpr double UpAtMost = 7000;
constexpr double SixtyAtMost = 10000;

// A NaN fails both tests and shows DOWN, a defined place on the dial like any other.
double FlapCallback(ElementHeader* element) {
  const double v = reinterpret_cast<NeedleElement*>(element)->variable.value.number;
  if (v <= UpAtMost) return ShownUp;
  if (v <= SixtyAtMost) return ShownSixty;
  return ShownDown;
}

constinit auto ZeroedByPowerLoss = failures({{failure_key::PowerLost, FailureAction::Zero}});

constexpr uint32_t LitOverlay = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;  // 0x4003

constinit auto NeedleCalibration = calibration(FlapScale);

constinit NeedleElement FlapNeedle = {
    .header = {.kind = ElementKind::Needle, .resource_id = Needle, .position = DialCentre, .pivot = NeedlePivot,
               .gauge_header = &ModuleGauge, .failure_list = ZeroedByPowerLoss.data(), .image_flags = LitOverlay},
    .variable = bind(token::Flaps),
    .callback = FlapCallback,
    .calibration = NeedleCalibration.data(),
    .calibration_rows = NeedleCalibration.size(),
    .turning_rate = 6,
};

constinit auto DialChildren = children({&FlapNeedle.header});

constinit StaticImageElement Dial = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = DialFace, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = DialChildren.data(),
               .failure_list = ZeroedByPowerLoss.data(), .image_flags = LitOverlay},
};

constinit auto BackgroundChildren = children({&Dial.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = Nothing, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

// The whole dial shows a tooltip and takes no clicks.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    parent({0, 0, FaceSize.width, FaceSize.height}, help_id::FlapPosition),
    end_parent(),
    end_parent(),
});

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Flap",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 66,
    .mouse_areas = MouseAreas.data(),
};
