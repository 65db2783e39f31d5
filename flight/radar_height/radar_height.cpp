// "RadioAlt": the radar altimeter, the height above the ground in metres
// on a dial graduated in feet up to 5000 ft.
#include "frame/needle_dial.h"
#include "radar_height_tables.h"

using namespace frame;
using namespace frame::needle_dial;
using namespace radar_height;

namespace {

// The face (73 x 69) is larger than the background it stands on (68 x 68);
// the tooltip covers the face.
constexpr DialSpec Spec = with_tooltip(DialBitmaps, NeedlePosition, NeedlePivot,
                                       {0, 0, DialFaceSize.width, DialFaceSize.height}, help_id::RadarAltitude);

constexpr FailureEntry ZeroWithoutPower[] = {{failure_key::PowerLost, FailureAction::Zero}};

constexpr NeedleBinding HeightNeedle[] = {
    {.token = token::RadarHeight, .callback = NeedleClampCallback<0, 1524>},
};

constinit Dial RadarAltimeter(Spec, HeightScale, ZeroWithoutPower, HeightNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge(RadarAltimeter, Spec, {.gauge_name = "RadioAlt", .default_width_mm = DefaultWidthMm});
