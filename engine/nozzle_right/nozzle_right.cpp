// "NPIright": the right engine's exhaust nozzle position on a round dial. The
// needle's callback shapes the reading before it is shown: nothing while the
// right engine stands still, a small lift for readings near closed, and
// readings past the top of the scale brought down to a fifth.
#include "frame/needle_dial.h"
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

// All key colour, the background only gives the gauge its extent.
constexpr needle_dial::DialSpec Spec = needle_dial::with_tooltip({BackgroundBitmap, DialFaceBitmap, NeedleBitmap}, DialCentre, NeedlePivot,
                                                                 {0, 0, DialSize.width, DialSize.height}, help_id::NozzlePosition);

// One list for the face and the needle.
constexpr FailureEntry ZeroWithoutPower[] = {{failure_key::PowerLost, FailureAction::Zero}};

constexpr needle_dial::NeedleBinding NozzleNeedle[] = {
    {.token = token::NozzleRight, .callback = NozzlePositionCallback},
};

constinit needle_dial::Dial NozzleDial(Spec, NozzleScale, ZeroWithoutPower, NozzleNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    needle_dial::gauge(NozzleDial, Spec, {.gauge_name = "NPIright", .default_width_mm = DefaultWidthMm});
