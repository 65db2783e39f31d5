#include "held_press.h"

#include "host/input/mouse.h"

namespace panel {

namespace {

// A repeat due at the very moment looked at counts as due, whatever the
// rounding of the sums that reached it.
constexpr double DueTolerance_s = 1e-9;

}  // namespace

bool HeldPress::press(const MouseRouter& mouse, double x, double y, double now_s) {
  release();
  const int area = mouse.clickable_at(x, y);
  if (area < 0) return false;
  press(area, x, y, mouse.areas()[size_t(area)].repeats(), now_s);
  return true;
}

void HeldPress::press(int target, double x, double y, bool repeats, double now_s) {
  target_ = target < 0 ? -1 : target;
  repeats_ = repeats;
  x_ = x;
  y_ = y;
  next_repeat_s_ = now_s + RepeatDelay_s;
}

bool HeldPress::repeat_pending(double now_s) const { return repeats() && now_s + DueTolerance_s >= next_repeat_s_; }

bool HeldPress::repeat_due(double now_s) {
  if (!repeat_pending(now_s)) return false;
  next_repeat_s_ += RepeatInterval_s;
  return true;
}

}  // namespace panel
