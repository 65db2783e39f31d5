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

  static inline constinit frame::IconElement SwitchIcon = {
      .header = {.kind = frame::ElementKind::Icon, .resource_id = lever_switch::resource::LeverDown,
                 .position = {0, 0}, .gauge_header = &frame::ModuleGauge,
                 .image_flags = frame::ImageFlags::Erase | frame::ImageFlags::Transparent},
      .variable = frame::bind(Side.switch_token),
      .switch_mode = 3,
      .state_count = lever_switch::IconStates,
      .scroll = {0, 0},
  };

  static inline constinit auto BackgroundChildren = frame::children({&SwitchIcon.header});

  static inline constinit frame::StaticImageElement Background = {
      .header = {.kind = frame::ElementKind::StaticImage, .resource_id = lever_switch::resource::Background,
                 .position = {0, 0}, .gauge_header = &frame::ModuleGauge, .children = BackgroundChildren.data(),
                 .image_flags = frame::ImageFlags::Transparent},
  };

  static inline constinit auto MouseAreas = frame::mouse_areas({
      frame::parent(frame::WholeGauge, frame::help_id::FuelShutoff),
      frame::parent({0, 0, 19, 40}, frame::help_id::FuelShutoff),
      frame::child(lever_switch::UpperHalf, frame::Cursor::Hand, frame::MouseFlags::LeftClick, ShutoffUpperClick),
      frame::child(lever_switch::LowerHalf, frame::Cursor::Hand, frame::MouseFlags::LeftClick, ShutoffLowerClick),
      frame::end_parent(),
      frame::end_parent(),
  });

  static inline constinit auto Root = frame::children({&Background.header});

  static constexpr frame::GaugeHeader gauge_header() {
    return {
        .header_version = frame::HeaderVersion700,
        .gauge_name = Side.gauge_name,
        .root_slot = Root.data(),
        .lifecycle = frame::ForwardingLifecycle,
        .reserved = 0,
        .default_width_mm = 19,
        .mouse_areas = MouseAreas.data(),
    };
  }
};

}  // namespace fuel_electrical
