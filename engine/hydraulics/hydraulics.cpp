// "Hydraulics": two hydraulic pressure dials side by side, the left engine's
// system on the left, the right engine's on the right. Each needle's callback
// takes a base pressure from its engine's oil pressure and multiplies it by
// the load factors of the variables it looks up itself: the left system also
// carries the flaps, the second position variable, the speed brake and,
// above 300 knots, the strongest load of the first load variable.
#include <limits>
#include <span>

#include "frame/module.h"
#include "hydraulics_tables.h"

using namespace frame;
using namespace hydraulics;

namespace {

constexpr double OilPressurePerDialUnit = 288;  // pounds per square foot: two psi per dial unit
constexpr double BasePressureLimit = 80;
constexpr double HighSpeedKnots = 300;

// The variables the callbacks look up themselves, in look-up order.
constinit ModuleVar FlapsRecord = bind(token::Flaps);
constinit ModuleVar SecondPositionRecord = bind(token::NoseGear);
constinit ModuleVar SpeedBrakeRecord = bind(token::SpeedBrake);
constinit ModuleVar AirspeedRecord = bind(token::Airspeed);
constinit ModuleVar Load1Record = bind(token::ElevatorLoad);
constinit ModuleVar Load2Record = bind(token::AileronLoad);
constinit ModuleVar Load3Record = bind(token::RudderLoad);
constinit ModuleVar BoostRecord = bind(token::AuxHydraulicPump);

constinit ModuleVar* const LookUpOrder[] = {
    &FlapsRecord, &SecondPositionRecord, &SpeedBrakeRecord, &AirspeedRecord,
    &Load1Record, &Load2Record,          &Load3Record,      &BoostRecord,
};
static_assert(std::size(LookUpOrder) == 8, "both callbacks refresh all eight records");

// One band of a load table: the factor that applies while the looked-up value
// lies between the bounds (each bound included or not).
struct Band {
  double low;
  bool low_included;
  double high;
  bool high_included;
  double factor;

  bool holds(double t) const {
    return (low_included ? t >= low : t > low) && (high_included ? t <= high : t < high);
  }
};

constexpr double Infinity = std::numeric_limits<double>::infinity();

// A value in none of its table's bands takes the factor 1: the position
// tables list only their loading band, and NaN, whose every comparison fails,
// falls in no band of any table (an unknown load leaves the pressure as it is).
double factor_of(std::span<const Band> bands, double t) {
  for (const Band& band : bands)
    if (band.holds(t)) return band.factor;
  return 1;
}

constexpr Band FlapBands[] = {
    {-Infinity, true, 1000, true, 1},
    {1000, false, 9400, false, 0.8},
    {9400, true, 9800, true, 0.89},
    {9800, false, 15500, false, 0.98},
    {15500, true, Infinity, true, 1},
};

// Any other value of the position variables: factor 1.
constexpr Band SecondPositionBands[] = {{1000, false, 15000, false, 0.7}};
constexpr Band SpeedBrakeBands[] = {{1000, false, 15000, false, 0.8}};

constexpr Band LoadBands[] = {
    {1, false, Infinity, true, 0.8},
    {1, true, 1, true, 1},
    {0.6, true, 1, false, 0.83},
    {0.3, true, 0.6, false, 0.89},
    {-Infinity, true, 0.3, false, 0.98},
};
// Load variable 1 on the left dial at 300 knots or less: its strongest load does not count.
constexpr Band LoadBandsAtLowSpeed[] = {
    {1, false, Infinity, true, 1},
    {1, true, 1, true, 1},
    {0.6, true, 1, false, 0.83},
    {0.3, true, 0.6, false, 0.89},
    {-Infinity, true, 0.3, false, 0.98},
};

constexpr Band BoostBands[] = {
    {14, false, Infinity, true, 1.5},
    {-Infinity, true, 14, true, 1},
};

struct LoadStep {
  const ModuleVar* record;
  std::span<const Band> bands;
};

// Choice: the base pressure is the engine's oil pressure in pounds per square
// inch, halved (v / 144 / 2), on the dial's 0 to 40: an engine at full power
// (about 62 psi) bases its dial at 31, idle at about 22, so the loads and the
// electric pump's boost move the needle about the scale instead of pinning it.
double base_pressure(const ElementHeader* element) {
  const double p = reinterpret_cast<const NeedleElement*>(element)->variable.value.number / OilPressurePerDialUnit;
  return p > BasePressureLimit ? BasePressureLimit : p;
}

void look_up_records() {
  for (ModuleVar* record : LookUpOrder) host().lookup_var(record);
}

double loaded_pressure(const ElementHeader* element, std::span<const LoadStep> steps) {
  double p = base_pressure(element);
  for (const LoadStep& step : steps) p *= factor_of(step.bands, step.record->value.number);
  return p;
}

double HydraulicLeftCallback(ElementHeader* element) {
  look_up_records();
  const bool high_speed = AirspeedRecord.value.number > HighSpeedKnots;
  const LoadStep steps[] = {
      {&FlapsRecord, FlapBands},
      {&SecondPositionRecord, SecondPositionBands},
      {&SpeedBrakeRecord, SpeedBrakeBands},
      {&Load1Record, high_speed ? std::span<const Band>(LoadBands) : std::span<const Band>(LoadBandsAtLowSpeed)},
      {&Load2Record, LoadBands},
      {&Load3Record, LoadBands},
      {&BoostRecord, BoostBands},
  };
  return loaded_pressure(element, steps);
}

// The right system carries only the three load variables and the boost;
// load variable 1 counts in full at any airspeed.
constexpr LoadStep RightSteps[] = {
    {&Load1Record, LoadBands},
    {&Load2Record, LoadBands},
    {&Load3Record, LoadBands},
    {&BoostRecord, BoostBands},
};

double HydraulicRightCallback(ElementHeader* element) {
  look_up_records();
  return loaded_pressure(element, RightSteps);
}

constinit auto LeftCalibration = calibration(LeftScale);
constinit auto RightCalibration = calibration(RightScale);

// One list for the faces and both needles.
constinit auto ZeroWithoutPower = failures({{failure_key::PowerLost, FailureAction::Zero}});

constexpr uint32_t LitFlags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;

constinit NeedleElement RightNeedle = {
    .header = {.kind = ElementKind::Needle, .resource_id = NeedleBitmap, .position = RightDialCentre,
               .pivot = NeedlePivot, .gauge_header = &ModuleGauge, .failure_list = ZeroWithoutPower.data(),
               .image_flags = LitFlags},
    .variable = bind(token::OilPressureRight),
    .callback = HydraulicRightCallback,
    .calibration = RightCalibration.data(),
    .calibration_rows = RightCalibration.size(),
    .turning_rate = 6,
};

constinit auto LeftNeedleChildren = children({&RightNeedle.header});

constinit NeedleElement LeftNeedle = {
    .header = {.kind = ElementKind::Needle, .resource_id = NeedleBitmap, .position = LeftDialCentre,
               .pivot = NeedlePivot, .gauge_header = &ModuleGauge, .children = LeftNeedleChildren.data(),
               .failure_list = ZeroWithoutPower.data(), .image_flags = LitFlags},
    .variable = bind(token::OilPressureLeft),
    .callback = HydraulicLeftCallback,
    .calibration = LeftCalibration.data(),
    .calibration_rows = LeftCalibration.size(),
    .turning_rate = 6,
};

constinit auto DialFacesChildren = children({&LeftNeedle.header});

constinit StaticImageElement DialFaces = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = DialFacesBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = DialFacesChildren.data(),
               .failure_list = ZeroWithoutPower.data(), .image_flags = LitFlags},
};

constinit auto PanelChildren = children({&DialFaces.header});

constinit StaticImageElement Panel = background_image(PanelBitmap, PanelChildren.data());

constinit auto MouseAreas = tooltip_areas({0, 0, StripSize.width, StripSize.height}, help_id::HydraulicPressure);

constinit auto Root = children({&Panel.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Hydraulics",
               .root_slot = Root.data(),
               .default_width_mm = 109,
               .mouse_areas = MouseAreas.data()});
