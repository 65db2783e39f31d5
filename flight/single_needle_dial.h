// The shape of the single-needle flight dials (the accelerometer, the radar
// altimeter, the vertical speed indicator, the cabin altitude dial and the
// angle-of-attack dial): a background, a luminous dial face and one needle
// bound to one token, with a tooltip over the gauge and no clicks. Each dial's
// declaration builds its records from these pieces and states what is its own
// (bitmaps, positions, calibration, clamp bounds, failure lists, where the
// needle hangs in the tree, turning rate, tooltip).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/module.h"

namespace flight::single_needle_dial {

// The background is drawn with its key colour left out; in most dials it is
// entirely key colour and shows nothing.
inline constexpr uint32_t BackgroundFlags = frame::ImageFlags::Transparent;
// Dial faces and needles are lit at night and restore what lies under them.
inline constexpr uint32_t FaceFlags =
    frame::ImageFlags::Luminous | frame::ImageFlags::Erase | frame::ImageFlags::Transparent;
inline constexpr uint32_t NeedleFlags = FaceFlags;
// Degrees per second of host time; 0 lets a needle jump to its value.
inline constexpr uint32_t SteadyTurningRate = 6;
inline constexpr uint32_t NoTurningLimit = 0;

// The value of the needle's variable limited to [Lower, Upper]. Both
// comparisons are strict, so a bound itself passes unchanged; NaN fails both
// and passes too (the host turns the needle to where 0 stands). The variable
// is left as the host fetched it.
template <double Lower, double Upper>
double NeedleClampCallback(frame::ElementHeader* element) {
  static_assert(Lower < Upper);
  const double value = reinterpret_cast<frame::NeedleElement*>(element)->variable.value.number;
  if (value > Upper) return Upper;
  if (value < Lower) return Lower;
  return value;
}

struct BackgroundDecl {
  int32_t resource_id;
  frame::ElementHeader* const* children;
};

// The root: a static image at (0, 0).
constexpr frame::StaticImageElement background(const BackgroundDecl& d) {
  return {.header = {.kind = frame::ElementKind::StaticImage, .resource_id = d.resource_id, .position = {0, 0},
                     .gauge_header = &frame::ModuleGauge, .children = d.children,
                     .image_flags = BackgroundFlags}};
}

struct DialFaceDecl {
  int32_t resource_id;
  uint32_t image_flags;
  frame::ElementHeader* const* children;  // null when the needle is the face's sibling
  const frame::FailureRecord* failure_list;
};

// The dial face: a static image at (0, 0) over the background.
constexpr frame::StaticImageElement dial_face(const DialFaceDecl& d) {
  return {.header = {.kind = frame::ElementKind::StaticImage, .resource_id = d.resource_id, .position = {0, 0},
                     .gauge_header = &frame::ModuleGauge, .children = d.children, .failure_list = d.failure_list,
                     .image_flags = d.image_flags}};
}

struct NeedleDecl {
  int32_t resource_id;
  frame::Point position;  // the pivot's place on the dial
  frame::Point pivot;     // the pivot's place in the needle bitmap
  uint32_t token;
  frame::ElementCallback callback;  // or null: the variable shown as is
  const frame::NonlinearityTable* calibration;
  uint32_t calibration_rows;
  uint32_t turning_rate;
  const frame::FailureRecord* failure_list;
};

// The needle: the dial's last element, with no children.
constexpr frame::NeedleElement needle(const NeedleDecl& d) {
  return {.header = {.kind = frame::ElementKind::Needle, .resource_id = d.resource_id, .position = d.position,
                     .pivot = d.pivot, .gauge_header = &frame::ModuleGauge, .failure_list = d.failure_list,
                     .image_flags = NeedleFlags},
          .variable = frame::bind(d.token),
          .callback = d.callback,
          .calibration = d.calibration,
          .calibration_rows = d.calibration_rows,
          .turning_rate = d.turning_rate};
}

struct GaugeDecl {
  const char* gauge_name;
  frame::ElementHeader** root_slot;
  uint32_t default_width_mm;
  frame::MouseArea* mouse_areas;  // or null for none
};

// A header-version-700 gauge with the plain forwarding lifecycle.
constexpr frame::GaugeHeader gauge(const GaugeDecl& d) {
  return {.header_version = frame::HeaderVersion700,
          .gauge_name = d.gauge_name,
          .root_slot = d.root_slot,
          .lifecycle = frame::ForwardingLifecycle,
          .reserved = 0,
          .default_width_mm = d.default_width_mm,
          .mouse_areas = d.mouse_areas};
}

}  // namespace flight::single_needle_dial
