// What one element shows after an update: the plain display state that
// drawing renders and that tests and the probe read without any pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/element.h"

namespace panel {

struct ElementDisplay {
  int index = 0;   // 1-based tree order
  int parent = 0;  // 0 for the root
  frame::ElementKind kind = frame::ElementKind::StaticImage;
  int32_t resource = 0;
  bool drawn = true;
  double value = 0;                             // needles and icons: the value shown
  double angle_deg = 0;                         // needles: clockwise from straight up, in [0, 360)
  std::optional<int> state;                     // icons: the state drawn, none when no bitmap shows
  std::string text;                             // strings
  std::vector<std::pair<int, int>> highlight;   // strings: [first, last] ranges in the highlight colour
  double x = 0, y = 0;                          // moving images: the axis values shown
  int offset_x = 0, offset_y = 0;               // moving images: the strip's offset under its window

  bool operator==(const ElementDisplay&) const = default;
};

}  // namespace panel
