// "Flap": the flap position dial. The needle does not follow the flaps
// continuously: the flap position is sorted into three bands, each shown at
// one fixed place on the dial, UP, the 60 percent mark or DOWN.
#include "flap_position_dial.h"
#include "frame/needle_dial.h"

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

// The whole dial shows a tooltip and takes no clicks.
constexpr needle_dial::DialSpec Spec = needle_dial::with_tooltip({Nothing, DialFace, Needle}, DialCentre, NeedlePivot,
                                                                 {0, 0, FaceSize.width, FaceSize.height}, help_id::FlapPosition);

constexpr FailureEntry ZeroedByPowerLoss[] = {{failure_key::PowerLost, FailureAction::Zero}};

constexpr needle_dial::NeedleBinding FlapNeedle[] = {{.token = token::Flaps, .callback = FlapCallback}};

constinit needle_dial::Dial FlapDial(Spec, FlapScale, ZeroedByPowerLoss, FlapNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    needle_dial::gauge(FlapDial, Spec, {.gauge_name = "Flap", .default_width_mm = DefaultWidthMm});
