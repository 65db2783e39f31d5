// The window's clock: real time cut into the host's steady update steps.
// Updates run at a fixed rate whatever the frame rate; when the machine falls
// behind, at most a few steps are caught up and the rest of the lag is let go,
// so a stall never turns into a burst of catching up.
#pragma once

#include <algorithm>

#include <cstdint>

namespace panel {

class FixedStepClock {
 public:
  FixedStepClock(double step_s, int max_pending);

  // Real time passed since the last call.
  void add(double elapsed_s);
  // Takes one due step, if there is one.
  bool take();

  double step_s() const { return step_s_; }
  // Real time until the next step is due (0 when one is due now).
  double until_next_s() const { return std::max(0.0, step_s_ - pending_s_ - 1e-9); }
  // Steps taken so far.
  uint64_t steps() const { return steps_; }
  // The window time of the step last taken: one step for each, however late
  // it was taken, so that this time counts updates rather than real seconds.
  double step_time_s() const { return double(steps_) * step_s_; }

 private:
  double step_s_;
  int max_pending_;
  double pending_s_ = 0;
  uint64_t steps_ = 0;
};

// The host updates this many times a second.
inline constexpr double UpdatesPerSecond = 18.0;

}  // namespace panel
