#include "calibration.h"

#include <algorithm>
#include <cmath>

namespace panel {

double Calibration::wrap_deg(double angle) {
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a;
}

double Calibration::direction_deg(frame::Point from, frame::Point to) {
  double dx = double(to.x) - double(from.x);
  double dy = double(to.y) - double(from.y);
  if (dx == 0 && dy == 0) return 0.0;
  return wrap_deg(std::atan2(dx, -dy) * 180.0 / M_PI);
}

Calibration::Calibration(frame::Point centre, std::span<const frame::NonlinearityTable> rows) {
  double previous_direction = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    double direction = direction_deg(centre, {rows[i].x, rows[i].y});
    if (!std::isfinite(rows[i].value)) continue;
    if (angles_.empty()) {
      angles_.push_back(direction);
    } else {
      double turn = wrap_deg(direction - previous_direction);
      // Rows pointing the same way with different values are a full turn apart.
      if (turn == 0.0 && rows[i].value != values_.back()) turn = 360.0;
      angles_.push_back(angles_.back() + turn);
    }
    values_.push_back(rows[i].value);
    previous_direction = direction;
  }
}

double Calibration::angle_for(double value) const {
  if (angles_.empty()) return 0.0;
  if (std::isnan(value)) value = 0.0;
  for (size_t i = 0; i + 1 < values_.size(); ++i) {
    double a = values_[i], b = values_[i + 1];
    bool inside = a <= b ? (value >= a && value <= b) : (value <= a && value >= b);
    if (!inside) continue;
    if (a == b) return angles_[i];
    // Halved first, so that rows as far apart as the largest numbers do not
    // overflow: the fraction stays finite and within [0, 1].
    const double span = b / 2 - a / 2;
    if (span == 0) return angles_[i];
    const double t = std::clamp((value / 2 - a / 2) / span, 0.0, 1.0);
    return angles_[i] + t * (angles_[i + 1] - angles_[i]);
  }
  // Outside every segment: the end row on the value's side of the scale.
  double first = values_.front(), last = values_.back();
  bool increasing = last >= first;
  if (values_.size() == 1) return angles_.front();
  if (increasing) return value <= first ? angles_.front() : angles_.back();
  return value >= first ? angles_.front() : angles_.back();
}

}  // namespace panel
