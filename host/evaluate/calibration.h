// Needle calibration: turns a value into an angle through a gauge's table
// rows. Shared by the host, which turns needles, and by the bitmap painters,
// which place a dial's ticks and numerals through the same rows.
#pragma once

#include <span>
#include <vector>

#include "frame/element.h"

namespace panel {

class Calibration {
 public:
  // Angles are degrees clockwise from straight up, seen from `centre`.
  Calibration(frame::Point centre, std::span<const frame::NonlinearityTable> rows);

  // The angle for a value, unwrapped: consecutive rows turn clockwise, so a
  // table may sweep beyond 360 degrees. Values beyond the first or last row
  // show that end row.
  double angle_for(double value) const;

  double sweep_deg() const { return angles_.empty() ? 0.0 : angles_.back() - angles_.front(); }
  // A scale that closes on itself (a clock or a pointer that turns once per
  // thousand feet): a gap of at most 7 degrees between its last and first
  // rows. A scale whose values run from below zero to above it (a vertical
  // speed, climbs one way and descents the other) has its stops between its
  // two ends, however close they stand.
  bool full_circle() const {
    return sweep_deg() >= 353.0 && !(values_.front() < 0 && values_.back() > 0) &&
           !(values_.front() > 0 && values_.back() < 0);
  }
  bool empty() const { return angles_.empty(); }
  const std::vector<double>& row_angles_deg() const { return angles_; }

  // The direction from `from` towards `to`, in [0, 360).
  static double direction_deg(frame::Point from, frame::Point to);
  static double wrap_deg(double angle);

 private:
  std::vector<double> values_;
  std::vector<double> angles_;
};

}  // namespace panel
