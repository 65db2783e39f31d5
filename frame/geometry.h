// Positions, sizes and boxes in pixels of a gauge's background bitmap,
// measured from its top-left corner.
#pragma once

#include <cstdint>

namespace frame {

struct Point {
  int32_t x{};
  int32_t y{};
  bool operator==(const Point&) const = default;
};

struct Size {
  int32_t width{};
  int32_t height{};
  bool operator==(const Size&) const = default;
};

struct Box {
  int32_t x{};
  int32_t y{};
  int32_t width{};
  int32_t height{};
};

static_assert(sizeof(Point) == 8 && sizeof(Size) == 8 && sizeof(Box) == 16);

}  // namespace frame
