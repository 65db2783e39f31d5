#include "fixed_step_clock.h"

#include <algorithm>

namespace panel {

FixedStepClock::FixedStepClock(double step_s, int max_pending) : step_s_(step_s), max_pending_(std::max(1, max_pending)) {}

void FixedStepClock::add(double elapsed_s) {
  if (!(elapsed_s > 0)) return;
  pending_s_ = std::min(pending_s_ + elapsed_s, step_s_ * max_pending_);
}

bool FixedStepClock::take() {
  // A hair of slack, so that time added in pieces that sum to a step counts as one.
  if (pending_s_ + 1e-9 < step_s_) return false;
  pending_s_ = std::max(0.0, pending_s_ - step_s_);
  ++steps_;
  return true;
}

}  // namespace panel
