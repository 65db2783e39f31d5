// Builders for the records most gauges declare alike: the root image and a
// mouse area list that only shows a tooltip. A gauge's own records use them
// where they are the usual kind and state everything else themselves.
#pragma once

#include <array>
#include <cstdint>

#include "element.h"
#include "gauge.h"
#include "mouse.h"

namespace frame {

// The root of a gauge: a static image at (0, 0) drawn with its key colour
// left out, with no failures.
constexpr StaticImageElement background_image(int32_t resource_id, ElementHeader* const* children) {
  return {.header = {.kind = ElementKind::StaticImage, .resource_id = resource_id, .position = {0, 0},
                     .gauge_header = &ModuleGauge, .children = children,
                     .image_flags = ImageFlags::Transparent}};
}

// A gauge that takes no clicks and shows `help_id` over `box` (the outer
// parent, the whole gauge, showing `outer_help_id`).
constexpr std::array<MouseArea, 5> tooltip_areas(Box box, uint32_t help_id, uint32_t outer_help_id = 0) {
  return mouse_areas({parent(WholeGauge, outer_help_id), parent(box, help_id), end_parent(), end_parent()});
}

// A switch that a click anywhere on `box` works: the outer parent's tooltip,
// the switch's own, and one child over the whole box sending `key_event`.
constexpr std::array<MouseArea, 6> one_click_areas(Box box, uint32_t outer_help_id, uint32_t switch_help_id,
                                                   uint32_t key_event) {
  return mouse_areas({parent(WholeGauge, outer_help_id), parent(box, switch_help_id),
                      child({0, 0, box.width, box.height}, Cursor::Hand, MouseFlags::LeftClick, key_event),
                      end_parent(), end_parent()});
}

}  // namespace frame
