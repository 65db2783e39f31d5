// The left button held down on one target, written once for every place
// that routes it: the gauge in this process (the target is a mouse area),
// the contained gauge (the same area, acted on by its worker, asked only
// when a repeat is due) and the running panel (the target is the gauge
// pressed, the clock the pilot's own).
//
// A press acts at once. A target that repeats acts again RepeatDelay_s
// (host/input/mouse.h) after the press and every RepeatInterval_s after that
// while the button stays down, on the caller's clock: repeats that fell due
// between two looks are all made at the second look, so a slow frame rate
// does not turn a held knob more slowly.
#pragma once

namespace panel {

class MouseRouter;

class HeldPress {
 public:
  // Holds the innermost child under the point that takes a left click,
  // pressed at `now_s`; false, and nothing held, when there is none.
  bool press(const MouseRouter& mouse, double x, double y, double now_s);
  // Holds `target` (any index of the caller's, at least 0), pressed at (x, y) at `now_s`.
  void press(int target, double x, double y, bool repeats, double now_s);
  void release() { target_ = -1; }

  bool held() const { return target_ >= 0; }
  int target() const { return target_; }  // -1 when nothing is held
  bool repeats() const { return held() && repeats_; }
  double x() const { return x_; }  // where the press was, in the caller's units
  double y() const { return y_; }

  // Whether the held target is due to act again by `now_s`. Each true moves
  // its time on by one interval, so `while (repeat_due(t)) act();` makes
  // every repeat due; a release inside act() ends the loop.
  bool repeat_due(double now_s);
  // Whether a repeat is due by `now_s`, the schedule left as it is.
  bool repeat_pending(double now_s) const;
  // Moves the schedule past `now_s`, as the repeats made elsewhere did (a
  // worker that ran them).
  void catch_up(double now_s) {
    while (repeat_due(now_s)) {
    }
  }

  // A clock of the caller's own that only moves forward (the pilot's time,
  // apart from the flight's pace); presses and repeats may count on it.
  void advance_clock(double dt_s) {
    if (dt_s > 0) clock_s_ += dt_s;
  }
  double clock_s() const { return clock_s_; }

 private:
  int target_ = -1;
  bool repeats_ = false;
  double x_ = 0, y_ = 0;
  double next_repeat_s_ = 0;
  double clock_s_ = 0;
};

}  // namespace panel
