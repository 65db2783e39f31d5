// What drawing needs to know about one element, copied from the module's
// declarations when the module is opened and never changed afterwards.
// Drawing reads this together with the display state, never the module's
// live records, so a gauge evaluated in another process is drawn by the
// host from the same two inputs as one evaluated here.
#pragma once

#include <cstdint>
#include <string>

#include "frame/element.h"
#include "frame/geometry.h"

namespace panel {

// A string element's box and how its text is set.
struct StringStyle {
  frame::Size box{};
  uint32_t foreground_rgb = 0;
  uint32_t background_rgb = 0;
  uint32_t highlight_rgb = 0;
  std::string font_face;  // as declared; empty falls back to a monospace face
  uint32_t font_weight = 400;
  uint32_t draw_text_flags = 0;
  uint32_t max_chars = 0;

  bool operator==(const StringStyle&) const = default;
};

struct ElementDescription {
  int index = 0;   // 1-based tree order
  int parent = 0;  // 0 for the root
  frame::ElementKind kind = frame::ElementKind::StaticImage;
  frame::Point position{};  // background pixels; a needle's pivot point on the dial
  frame::Point pivot{};     // needles: the point of the needle bitmap placed on the position
  uint32_t image_flags = 0;
  int32_t resource_id = 0;   // icons: state i shows resource_id + i; moving images: the strip
  uint32_t state_count = 0;  // icons
  StringStyle string{};      // strings

  bool operator==(const ElementDescription&) const = default;
};

// The description of a checked element record.
ElementDescription describe_element(const frame::ElementHeader& element, int index, int parent);

}  // namespace panel
