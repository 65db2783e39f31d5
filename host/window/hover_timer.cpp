#include "hover_timer.h"

namespace panel {

void HoverTimer::observe(uint32_t help_id, double now_s) {
  if (help_id == help_id_) return;
  help_id_ = help_id;
  since_s_ = now_s;
  dismissed_ = false;
}

void HoverTimer::clicked() { dismissed_ = true; }

uint32_t HoverTimer::showing(double now_s) const {
  if (help_id_ == 0 || dismissed_) return 0;
  // The same slack as the update clock: a wait of exactly the delay shows.
  return now_s - since_s_ + 1e-9 >= delay_s_ ? help_id_ : 0;
}

}  // namespace panel
