// The declarations of a generator switch gauge, written once for both sides:
// a lever-down background with a two-state lever icon over it, and one area
// over the whole switch whose click sends the side's key event with the
// value 0. A module names its side's values in a GeneratorSide and takes the
// gauge header from GeneratorSwitch<Side>.
#pragma once

#include "fuel_electrical/lever_switch.h"
#include "frame/module.h"

namespace fuel_electrical {

// What tells the two sides apart.
struct GeneratorSide {
  const char* gauge_name;
  uint32_t switch_token;     // the lever's position: 0 down, 1 up
  uint32_t click_event;      // sent by every click, whichever way the lever stands
  uint32_t gauge_help_id;    // the outer parent's tooltip, or 0
  uint32_t switch_help_id;   // the switch area's tooltip
};

template <const GeneratorSide& Side>
struct GeneratorSwitch {
  // The lever's position as it is: the icon shows what the host reports.
  static double GeneratorIconCallback(frame::ElementHeader* element) {
    return reinterpret_cast<frame::IconElement*>(element)->variable.value.number;
  }

  // The host flips the switch on every event; the lever follows on the next
  // update. This function alone in the panel returns 1.
  static int32_t GeneratorSwitchClick(frame::Point*, uint32_t) {
    frame::host().trigger_key_event(Side.click_event, 0);
    return 1;
  }

  static inline constinit frame::IconElement SwitchIcon = lever_switch::lever_icon(Side.switch_token, GeneratorIconCallback);

  static inline constinit auto BackgroundChildren = frame::children({&SwitchIcon.header});

  static inline constinit frame::StaticImageElement Background = lever_switch::background(BackgroundChildren.data());

  static inline constinit auto MouseAreas = frame::mouse_areas({
      frame::parent(frame::WholeGauge, Side.gauge_help_id),
      frame::parent(lever_switch::WholeSwitch, Side.switch_help_id),
      frame::child(lever_switch::WholeSwitch, frame::Cursor::Hand, frame::MouseFlags::LeftClick, GeneratorSwitchClick),
      frame::end_parent(),
      frame::end_parent(),
  });

  static inline constinit auto Root = frame::children({&Background.header});

  static constexpr frame::GaugeHeader gauge_header() {
    return lever_switch::gauge_header(Side.gauge_name, Root.data(), MouseAreas.data());
  }
};

}  // namespace fuel_electrical
