// Builders for the records most gauges declare alike: the root image and a
// mouse area list that only shows a tooltip. A gauge's own records use them
// where they are the usual kind and state everything else themselves.
#pragma once

#include <array>
#include <cstdint>

#include "element.h"
#include "gauge.h"
#include "module_var.h"
#include "mouse.h"

namespace frame {

// The root of a gauge: a static image at (0, 0) drawn with its key colour
// left out, with no failures.
constexpr StaticImageElement background_image(int32_t resource_id, ElementHeader* const* children) {
  return {.header = {.kind = ElementKind::StaticImage, .resource_id = resource_id, .position = {0, 0},
                     .gauge_header = &ModuleGauge, .children = children,
                     .image_flags = ImageFlags::Transparent}};
}

struct Needle610Decl {
  int32_t resource_id;
  Point centre;  // where it turns, on the dial
  Point pivot;   // the turning point in its bitmap
  const FailureRecord* failure_list;  // or null
  uint32_t token;                     // or 0 for none
  ModuleVarCallback callback;
  const NonlinearityTable* calibration;
  uint32_t calibration_rows;
};

// A needle of a header-version-610 gauge: lit at night, turning about its
// position (given again as its turning centre) at once to its value.
constexpr NeedleElement needle_610(const Needle610Decl& d) {
  return {.header = {.kind = ElementKind::Needle, .resource_id = d.resource_id, .position = d.centre,
                     .pivot = d.pivot, .gauge_header = &ModuleGauge, .failure_list = d.failure_list,
                     .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
          .variable = bind(d.token),
          .callback = d.callback,
          .calibration = d.calibration,
          .calibration_rows = d.calibration_rows,
          .turning_rate = 0,
          .turning_centre = d.centre};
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
