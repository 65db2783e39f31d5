// "Landing Gear": the gear handle in its slot, three green lamps while the
// gear is down and locked, three red lamps while it travels, and the handle
// lit red as a gear warning when the aircraft is low, slow and at low power
// in the air with the gear still up. Clicking the handle or the down lock
// override button beside it sends the gear key event.
#include "frame/module.h"
#include "landing_gear_bitmaps.h"

using namespace frame;
using namespace landing_gear;

namespace {

// The gear position scale: above DownAbove the gear is down (green); above
// UpAtMost and below DownAbove it is in transit (red). At exactly DownAbove
// neither set of lamps lights.
constexpr uint32_t DownAbove = 14000;
constexpr uint32_t UpAtMost = 400;

// The warning's limits, each a strict bound: a value equal to it puts the
// warning out.
constexpr double RightGearBelow = 200;
constexpr double AirspeedBelow_kt = 180;
constexpr double AltitudeBelow_ft = 9500;
constexpr double RpmBelow_pct = 96;  // both engines
constexpr double OnGroundEquals = 0;

// The warning's own variables, refilled by the host on every look-up.
constinit ModuleVar AirspeedVar = bind(token::Airspeed);
constinit ModuleVar RightGearVar = bind(token::RightGear);
constinit ModuleVar AltitudeVar = bind(token::Altitude);
constinit ModuleVar RpmLeftVar = bind(token::RpmLeft);
constinit ModuleVar RpmRightVar = bind(token::RpmRight);
constinit ModuleVar OnGroundVar = bind(token::OnGround);

// The order in which the warning looks them up.
constinit ModuleVar* const WarningLookups[] = {&AirspeedVar, &RightGearVar, &AltitudeVar,
                                               &RpmLeftVar,  &RpmRightVar,  &OnGroundVar};
static_assert(std::size(WarningLookups) == 6);

// The lamps' gear position as a whole unsigned 32-bit number: a negative
// position wraps to a very large one (and so reads as down), one of 2^32 or
// more keeps its low 32 bits (2^32 reads 0, up). NaN and the infinities
// read 0.
uint32_t gear_position(ElementHeader* element) {
  auto* icon = reinterpret_cast<IconElement*>(element);
  return low_32_bits(icon->variable.value.number);
}

double GearDownCallback(ElementHeader* element) { return gear_position(element) > DownAbove ? 1 : 0; }

double GearTransitCallback(ElementHeader* element) {
  const uint32_t g = gear_position(element);
  return g > UpAtMost && g < DownAbove ? 1 : 0;
}

double GearHandleCallback(ElementHeader* element) {
  return reinterpret_cast<IconElement*>(element)->variable.value.number;
}

// Lit on its six conditions alone, tested in this order; a NaN fails every
// comparison and leaves the warning out.
double GearWarningCallback(ElementHeader*) {
  for (ModuleVar* var : WarningLookups) host().lookup_var(var);
  const bool lit = RightGearVar.value.number < RightGearBelow &&  //
                   AirspeedVar.value.number < AirspeedBelow_kt &&  //
                   AltitudeVar.value.number < AltitudeBelow_ft &&  //
                   RpmLeftVar.value.number < RpmBelow_pct &&       //
                   RpmRightVar.value.number < RpmBelow_pct &&      //
                   OnGroundVar.value.number == OnGroundEquals;
  return lit ? 1 : 0;
}

constinit auto LampFailures = failures({{failure_key::PowerLost, FailureAction::NoDraw}});
constinit auto WarningFailures = failures({{failure_key::PowerLost, FailureAction::NoDraw}});

constexpr uint32_t LampFlags = ImageFlags::Bright | ImageFlags::Erase | ImageFlags::Transparent;  // 0x7
constexpr uint32_t HandleFlags = ImageFlags::Erase | ImageFlags::Transparent;                    // 0x3

// One chain, each element the only child of the one before it; declared
// first so that the chain below reads in tree order.
extern IconElement GreenLampsIcon, RedLampsIcon, HandleIcon, WarningIcon;

constinit auto BackgroundChildren = children({&GreenLampsIcon.header});
constinit auto GreenLampsChildren = children({&RedLampsIcon.header});
constinit auto RedLampsChildren = children({&HandleIcon.header});
constinit auto HandleChildren = children({&WarningIcon.header});

constinit StaticImageElement BackgroundImage = background_image(Background, BackgroundChildren.data());

constinit IconElement GreenLampsIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = GreenLamps, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = GreenLampsChildren.data(),
               .failure_list = LampFailures.data(), .image_flags = LampFlags},
    .variable = bind(token::LeftGear),
    .switch_mode = 3,
    .state_count = 2,
    .scroll = {0, 0},
    .callback = GearDownCallback,
};

constinit IconElement RedLampsIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = RedLamps, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = RedLampsChildren.data(),
               .failure_list = LampFailures.data(), .image_flags = LampFlags},
    .variable = bind(token::LeftGear),
    .switch_mode = 3,
    .state_count = 2,
    .scroll = {0, 0},
    .callback = GearTransitCallback,
};

// The handle has no failure list: it is always drawn.
constinit IconElement HandleIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = Handle, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = HandleChildren.data(), .image_flags = HandleFlags},
    .variable = bind(token::GearHandle),
    .switch_mode = 3,
    .state_count = 2,
    .scroll = {0, 0},
    .callback = GearHandleCallback,
};

// Drawn last, over the handle: the red handle always stands in the up position.
constinit IconElement WarningIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = Warning, .position = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = WarningFailures.data(), .image_flags = LampFlags},
    .variable = bind(0),
    .switch_mode = 0,
    .state_count = 2,
    .scroll = {0, 0},
    .callback = GearWarningCallback,
};

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    parent(HandleSlot, help_id::LandingGear),
    child({0, 0, HandleSlot.width, HandleSlot.height}, Cursor::Hand, MouseFlags::LeftClick, key_event::GearHandle),
    end_parent(),
    parent(OverrideButton, help_id::LandingGear),
    child({0, 0, OverrideButton.width, OverrideButton.height}, Cursor::Hand, MouseFlags::LeftClick, key_event::GearHandle),
    end_parent(),
    end_parent(),
});
static_assert(MouseAreas.size() == 9);

constinit auto Root = children({&BackgroundImage.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Landing Gear",
               .root_slot = Root.data(),
               .default_width_mm = 98,
               .mouse_areas = MouseAreas.data()});
