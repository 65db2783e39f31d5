// The declarations of a fuel shutoff switch gauge, written once for both
// sides: a lever-down background with a two-state lever icon over it, and two
// halves that each send their own key event with the value 0. A module names
// its side's values in a FuelShutoffSide and takes the gauge header from
// FuelShutoffSwitch<Side>.
#pragma once

#include "fuel_electrical/lever_switch.h"
#include "frame/module.h"

namespace fuel_electrical {

// What tells the two sides apart.
struct FuelShutoffSide {
  const char* gauge_name;
  uint32_t switch_token;      // the lever's position: 0 down, 1 up
  uint32_t upper_half_event;  // sent by a click on the upper half
  uint32_t lower_half_event;  // sent by a click on the lower half
};

template <const FuelShutoffSide& Side>
struct FuelShutoffSwitch {
  // Neither half reads the lever: the event a half sends is the same whichever
  // way the lever stands.
  static int32_t ShutoffUpperClick(frame::Point*, uint32_t) {
    frame::host().trigger_key_event(Side.upper_half_event, 0);
    return 0;
  }
  static int32_t ShutoffLowerClick(frame::Point*, uint32_t) {
    frame::host().trigger_key_event(Side.lower_half_event, 0);
    return 0;
  }

  static inline constinit frame::IconElement SwitchIcon = lever_switch::lever_icon(Side.switch_token, nullptr);

  static inline constinit auto BackgroundChildren = frame::children({&SwitchIcon.header});

  static inline constinit frame::StaticImageElement Background = lever_switch::background(BackgroundChildren.data());

  static inline constinit auto MouseAreas = frame::mouse_areas({
      frame::parent(frame::WholeGauge, frame::help_id::FuelShutoff),
      frame::parent(lever_switch::WholeSwitch, frame::help_id::FuelShutoff),
      frame::child(lever_switch::UpperHalf, frame::Cursor::Hand, frame::MouseFlags::LeftClick, ShutoffUpperClick),
      frame::child(lever_switch::LowerHalf, frame::Cursor::Hand, frame::MouseFlags::LeftClick, ShutoffLowerClick),
      frame::end_parent(),
      frame::end_parent(),
  });

  static inline constinit auto Root = frame::children({&Background.header});

  static constexpr frame::GaugeHeader gauge_header() {
    return lever_switch::gauge_header(Side.gauge_name, Root.data(), MouseAreas.data());
  }
};

}  // namespace fuel_electrical
