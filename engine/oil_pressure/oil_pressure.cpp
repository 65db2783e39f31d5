// "DualOilPressure": both engines' oil pressure on one dial, needle L for the
// left engine and needle R above it for the right. The host gives pounds per
// square foot; the needles show whole pounds per square inch. The dial falls
// to zero (both needles at the bottom) when the panel loses power.
#include "oil_pressure_dial.h"

using namespace frame;

namespace {

constexpr double PsfPerPsi = 144;

// Whole pounds per square inch, truncated toward zero and kept to the low
// 8 bits: -1 psi shows 255, 256 shows 0. A NaN shows 0, and pressures beyond
// the 32-bit range count as its ends (INT32_MAX shows 255, INT32_MIN 0).
double OilPressureCallback(ElementHeader* element) {
  const auto* needle = reinterpret_cast<const NeedleElement*>(element);
  const int32_t psi = truncate_i32(needle->variable.value.number / PsfPerPsi);
  return static_cast<double>(psi & 0xFF);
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
