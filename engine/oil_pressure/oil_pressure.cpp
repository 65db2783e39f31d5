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

// Above 70 psi the needles stand at 70, the scale's last row (the host's rule
// for values beyond the rows); nothing above 70 is printed on the face.
constinit engine_dial::Dial Dial({.centre = oil_pressure::DialCentre,
                                  .tooltip_box = {0, 0, oil_pressure::Width, oil_pressure::Height},
                                  .help_id = help_id::OilPressure},
                                 oil_pressure::OilPressureScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "DualOilPressure",
    .root_slot = Dial.root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 68,
    .mouse_areas = Dial.mouse_areas.data(),
};
