// When a tooltip shows: once the pointer has rested on one help area for a
// moment. Moving within the area keeps the tooltip; moving to another area
// starts the wait again; a click hides it until the pointer leaves the area,
// as desktop tooltips do.
#pragma once

#include <cstdint>

namespace panel {

inline constexpr double TooltipDelay_s = 0.6;

class HoverTimer {
 public:
  explicit HoverTimer(double delay_s = TooltipDelay_s) : delay_s_(delay_s) {}

  // The help id under the pointer now (0: none, or the pointer is elsewhere).
  void observe(uint32_t help_id, double now_s);
  // A click on the area hides its tooltip.
  void clicked();
  // The help id whose tooltip shows now, or 0.
  uint32_t showing(double now_s) const;

 private:
  double delay_s_;
  uint32_t help_id_ = 0;
  double since_s_ = 0;
  bool dismissed_ = false;
};

}  // namespace panel
