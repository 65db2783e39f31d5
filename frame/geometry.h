// Positions, sizes and boxes in pixels of a gauge's background bitmap,
// measured from its top-left corner.
#pragma once

#include <cstddef>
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

static_assert(sizeof(Point) == 8 && offsetof(Point, x) == 0 && offsetof(Point, y) == 4);
static_assert(sizeof(Size) == 8 && offsetof(Size, width) == 0 && offsetof(Size, height) == 4);
static_assert(sizeof(Box) == 16 && offsetof(Box, x) == 0 && offsetof(Box, y) == 4 && offsetof(Box, width) == 8 &&
              offsetof(Box, height) == 12);

}  // namespace frame
