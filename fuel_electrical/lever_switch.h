// The 19 x 40 lever switch that the fuel shutoff and generator gauges share:
// its bitmaps (one picture set, painted once, the shutoff switches' mirrored),
// where its halves lie, and the records every switch of the kind declares
// alike (the lever-down background, the lever icon over it, the gauge
// header). The switches' declarations and their painters read the same
// numbers.
#pragma once

#include <cstdint>

#include "frame/module.h"

namespace lever_switch {

inline constexpr frame::Size Background{19, 40};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 19;
// The whole switch, from the gauge's top-left.
inline constexpr frame::Box WholeSwitch{0, 0, Background.width, Background.height};

// Bitmap resource ids. The background is the lever-down picture; the icon's
// two states lie over it.
namespace resource {
inline constexpr int32_t Background = 0x1000;
inline constexpr int32_t LeverDown = 0x1100;  // icon state 0
inline constexpr int32_t LeverUp = 0x1101;    // icon state 1
}  // namespace resource

inline constexpr uint32_t IconStates = 2;

// The space above the housing that the lever swings into, and the two halves
// a click is told apart by: the upper one holds the raised knob, the lower
// one the lowered knob.
inline constexpr int SwingRows = 15;
inline constexpr frame::Box UpperHalf{0, 0, 19, 20};
inline constexpr frame::Box LowerHalf{0, 20, 19, 20};

// The two-state lever over the background: state 0 down, 1 up, as the
// switch's variable says (through `callback`, or as it is).
constexpr frame::IconElement lever_icon(uint32_t switch_token, frame::ElementCallback callback) {
  return {
      .header = {.kind = frame::ElementKind::Icon, .resource_id = resource::LeverDown, .position = {0, 0},
                 .gauge_header = &frame::ModuleGauge,
                 .image_flags = frame::ImageFlags::Erase | frame::ImageFlags::Transparent},
      .variable = frame::bind(switch_token),
      .switch_mode = 3,
      .state_count = IconStates,
      .scroll = {0, 0},
      .callback = callback,
  };
}

// The root: the lever-down picture.
constexpr frame::StaticImageElement background(frame::ElementHeader* const* children) {
  return {.header = {.kind = frame::ElementKind::StaticImage, .resource_id = resource::Background, .position = {0, 0},
                     .gauge_header = &frame::ModuleGauge, .children = children,
                     .image_flags = frame::ImageFlags::Transparent}};
}

constexpr frame::GaugeHeader gauge_header(const char* gauge_name, frame::ElementHeader** root_slot,
                                          frame::MouseArea* mouse_areas) {
  return {
      .header_version = frame::HeaderVersion700,
      .gauge_name = gauge_name,
      .root_slot = root_slot,
      .lifecycle = frame::ForwardingLifecycle,
      .reserved = 0,
      .default_width_mm = DefaultWidthMm,
      .mouse_areas = mouse_areas,
  };
}

}  // namespace lever_switch
