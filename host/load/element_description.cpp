/*
 * Copies an element record into a description that owns its data, filling the icon and text parts
 * only for those kinds and leaving the defaults elsewhere.
 */
#include "element_description.h"

#include <cstring>

namespace panel {

ElementDescription describe_element(const frame::ElementHeader& e, int index, int parent) {
  ElementDescription d{.index = index,
                       .parent = parent,
                       .kind = e.kind,
                       .position = e.position,
                       .pivot = e.pivot,
                       .image_flags = e.image_flags,
                       .resource_id = e.resource_id};
  // The header is read as a larger record only once its kind says so, so it must be the start of a
  // whole record.
  if (e.kind == frame::ElementKind::Icon) d.state_count = reinterpret_cast<const frame::IconElement&>(e).state_count;
  if (e.kind == frame::ElementKind::String) {
    const auto& s = reinterpret_cast<const frame::StringElement&>(e);
    // The font name's length is bounded by its array, so an unended name is cut there.
    d.string = {.box = s.box,
                .foreground_rgb = s.foreground_rgb,
                .background_rgb = s.background_rgb,
                .highlight_rgb = s.highlight_rgb,
                .font_face = std::string(s.font_face, strnlen(s.font_face, frame::FontNameLength)),
                .font_weight = s.font_weight,
                .draw_text_flags = s.draw_text_flags,
                .max_chars = s.max_chars};
  }
  return d;
}

}  // namespace panel
