// "DualOilPressure": both engines' oil pressure on one dial, needle L for the
// left engine and needle R above it for the right. The host gives pounds per
// square foot; the needles show whole pounds per square inch. The dial falls
// to zero (both needles at the bottom) when the panel loses power.
#include "oil_pressure_dial.h"

using namespace frame;

namespace {

constexpr double PsfPerPsi = 144;

// Whole pounds per square inch, truncated toward zero and kept to the low
// 8 bits, that is modulo 256: -1 psi shows 255, 256 shows 0, and so on
// however large the whole number (6944444444 shows 28). NaN and the
// infinities show 0.
double OilPressureCallback(ElementHeader* element) {
  const auto* needle = reinterpret_cast<const NeedleElement*>(element);
  return low_8_bits(needle->variable.value.number / PsfPerPsi);
}

constexpr engine_dial::NeedleBinding Needles[] = {
    {.token = token::OilPressureLeft, .callback = OilPressureCallback},
    {.token = token::OilPressureRight, .callback = OilPressureCallback},
};

constexpr FailureEntry DialFailures[] = {
    {failure_key::PowerLost, FailureAction::Zero},
};

constexpr auto Spec = engine_dial::spec(oil_pressure::Size, oil_pressure::DialCentre, help_id::OilPressure);

// Above 70 psi the needles stand at 70, the scale's last row (the host's rule
// for values beyond the rows); nothing above 70 is printed on the face.
constinit engine_dial::Dial Dial(Spec, oil_pressure::OilPressureScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    needle_dial::gauge(Dial, Spec, {.gauge_name = "DualOilPressure", .default_width_mm = oil_pressure::DefaultWidthMm});
