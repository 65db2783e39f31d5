// "AOAIndexer": three approach lights in a column, a downward chevron at the
// top, a ring in the middle and an upward chevron at the bottom. While the
// aircraft is configured for approach, the angle of attack lights one of
// them: the top chevron when it is high (slow), the ring when it is on speed,
// the bottom chevron when it is low (fast). Each light's callback looks up the
// three variables itself, so one update makes nine look-ups.
#include "aoa_indexer_layout.h"
#include "frame/module.h"

using namespace frame;
using namespace aoa_indexer;

namespace {

// The module's own records, overwritten by every callback before it reads them.
// The approach position is a leg position on the flaps' 0 to 16384 scale: in
// this aircraft the nose gear, so lowering the gear enables the lights.
constinit ModuleVar ApproachPositionVar = bind(token::NoseGear);
constinit ModuleVar FlapsVar = bind(token::Flaps);
constinit ModuleVar AngleOfAttackVar = bind(token::AngleOfAttack);

constexpr double ApproachPositionThreshold = 200;  // at or above: configured for approach
constexpr double FlapsThreshold = 800;             // beyond: configured for approach
// The angle-of-attack variable falls as the angle rises: below the low
// threshold the aircraft is slow, above the high one fast.
constexpr double LowThreshold = 21000;
constexpr double HighThreshold = 24500;

// Looks up the three variables, in this order, and tells whether the lights
// may show. NaN compares false everywhere, so an undefined position or angle
// lights nothing.
bool configured_for_approach() {
  host().lookup_var(&ApproachPositionVar);
  host().lookup_var(&FlapsVar);
  host().lookup_var(&AngleOfAttackVar);
  return ApproachPositionVar.value.number >= ApproachPositionThreshold || FlapsVar.value.number > FlapsThreshold;
}

double lit_if(bool lit) { return lit ? 1.0 : 0.0; }

// The bottom chevron: fast.
double IndexerHighCallback(ElementHeader*) {
  if (!configured_for_approach()) return 0.0;
  return lit_if(AngleOfAttackVar.value.number > HighThreshold);
}

// The top chevron: slow.
double IndexerLowCallback(ElementHeader*) {
  if (!configured_for_approach()) return 0.0;
  return lit_if(AngleOfAttackVar.value.number < LowThreshold);
}

// The ring: on speed. Exactly at either threshold no light shows.
double IndexerMiddleCallback(ElementHeader*) {
  if (!configured_for_approach()) return 0.0;
  const double a = AngleOfAttackVar.value.number;
  return lit_if(a > LowThreshold && a < HighThreshold);
}

// Either power failure puts all three lights out; the plate stays.
constinit auto LightFailures =
    failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::AnnunciatorPower, FailureAction::NoDraw}});

constexpr uint32_t LightFlags = ImageFlags::Bright | ImageFlags::Erase | ImageFlags::Transparent;

constexpr IconElement light(int32_t resource_id, ElementCallback callback, ElementHeader* const* children) {
  return {
      .header = {.kind = ElementKind::Icon, .resource_id = resource_id, .position = {0, 0},
                 .gauge_header = &ModuleGauge, .children = children, .failure_list = LightFailures.data(),
                 .image_flags = LightFlags},
      .variable = bind(0),
      .switch_mode = 3,
      .state_count = 2,
      .scroll = {0, 0},
      .callback = callback,
  };
}

constinit IconElement RingLight = light(RingBitmap, IndexerMiddleCallback, nullptr);

constinit auto TopChevronChildren = children({&RingLight.header});
constinit IconElement TopChevronLight = light(TopChevronBitmap, IndexerLowCallback, TopChevronChildren.data());

constinit auto BottomChevronChildren = children({&TopChevronLight.header});
constinit IconElement BottomChevronLight =
    light(BottomChevronBitmap, IndexerHighCallback, BottomChevronChildren.data());

constinit auto PlateChildren = children({&BottomChevronLight.header});

constinit StaticImageElement Plate = background_image(PlateBitmap, PlateChildren.data());

// A tooltip over the whole indexer; it takes no clicks.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, help_id::AoaIndexer),
    end_parent(),
});

constinit auto Root = children({&Plate.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "AOAIndexer",
               .root_slot = Root.data(),
               .default_width_mm = 24,
               .mouse_areas = MouseAreas.data()});
