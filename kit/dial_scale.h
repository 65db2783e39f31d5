// A dial's calibration from its scale as a maker reads it off a drawing: at
// which angle each value stands. The rows the host turns a needle by
// (NonlinearityTable) are points the needle points towards; this computes
// them at compile time, so a declaration states degrees and values only:
//
//   constexpr kit::ScaleMark Scale[] = {{.angle_deg = -135, .value = 0}, {.angle_deg = 135, .value = 500}};
//   constinit auto Rows = kit::dial_calibration(NeedlePosition, Scale);
//
// Angles are degrees clockwise from straight up (12 o'clock), as the host
// measures a needle's; marks are listed in the order the needle travels
// clockwise, each angle greater than the one before and at most a full turn
// on (a scale may sweep past a full turn in several marks: 0, 180, 360, 540).
// Values may rise or fall along the scale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/element.h"

namespace kit {

struct ScaleMark {
  double angle_deg{};  // clockwise from straight up
  double value{};      // what the needle shows there
};

// How far from the needle's pivot the row points lie. The host reads a row
// as a direction only; a point this far away keeps the direction to within
// 0.03 degrees although its coordinates are whole pixels.
inline constexpr int32_t RowRadius = 1000;

namespace detail {

inline constexpr double Pi = 3.14159265358979323846;

// sin and cos for constant initialisation (the library's are not constexpr).
constexpr double sine(double x) {
  while (x > Pi) x -= 2 * Pi;
  while (x < -Pi) x += 2 * Pi;
  double term = x, sum = x;
  for (int n = 1; n < 20; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
constexpr double cosine(double x) { return sine(x + Pi / 2); }
constexpr int32_t rounded(double v) { return v < 0 ? -int32_t(-v + 0.5) : int32_t(v + 0.5); }

}  // namespace detail

// The point the needle at `centre` points towards at `angle_deg`.
constexpr frame::Point point_towards(frame::Point centre, double angle_deg) {
  const double a = angle_deg * detail::Pi / 180;
  return {centre.x + detail::rounded(RowRadius * detail::sine(a)), centre.y - detail::rounded(RowRadius * detail::cosine(a))};
}

// The calibration rows of a scale, one per mark. A mark whose angle does not
// exceed the one before, or lies more than a full turn past it, fails to
// compile where the rows initialise a constant (constinit): the host joins
// consecutive rows clockwise by less than a turn, so it would read another scale.
template <size_t N>
constexpr std::array<frame::NonlinearityTable, N> dial_calibration(frame::Point centre, const ScaleMark (&marks)[N]) {
  static_assert(N >= 2, "a scale needs two marks at least");
  std::array<frame::NonlinearityTable, N> rows{};
  for (size_t i = 0; i < N; ++i) {
    if (i > 0 && !(marks[i].angle_deg > marks[i - 1].angle_deg)) throw "scale marks must be listed clockwise, each angle greater";
    if (i > 0 && marks[i].angle_deg - marks[i - 1].angle_deg > 360) throw "scale marks may lie at most a full turn apart";
    const frame::Point p = point_towards(centre, marks[i].angle_deg);
    rows[i] = {p.x, p.y, marks[i].value, 0, 0};
  }
  return rows;
}

}  // namespace kit
