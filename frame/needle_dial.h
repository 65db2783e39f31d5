// The shape of a needle dial, written once for the flight dials (the
// accelerometer, the radar altimeter, the vertical speed indicator, the cabin
// altitude and angle-of-attack dials) and the engine dials (rpm, exhaust
// temperature, oil pressure, fuel flow): a background, a dial face over it
// and one or two needles turning about one point through one calibration
// table, all bound to the host's variables, with at most a tooltip and no
// clicks.
//
// A module states what is its own in a DialSpec (bitmaps, where the needles
// turn, how the face is drawn, where the needles hang, turning rate, tooltip)
// beside its scale, its failure keys and its needles' bindings; the tree they
// make is wired here once, numbered in the order the host walks it:
//   1 background -> 2 face -> 3 first needle -> 4 second needle   (needles on the face)
//   1 background -> 2 face, 3 first needle -> 4 second needle     (needles beside the face)
// Every needle and, unless its DialSpec says otherwise, the face carry the dial's
// one failure list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/module.h"

namespace frame::needle_dial {

// Lit at night, restoring what lies under them, their key colour left out.
inline constexpr uint32_t LitFlags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;
// Degrees per second of host time; 0 lets a needle jump to its value.
inline constexpr uint32_t SteadyTurningRate = 6;
inline constexpr uint32_t NoTurningLimit = 0;

// The value of the needle's variable limited to [Lower, Upper], whole numbers
// of the variable's unit. Both comparisons are strict, so a bound itself
// passes unchanged; NaN fails both and passes too (the host turns the needle
// to where 0 stands). The variable is left as the host fetched it.
template <int Lower, int Upper>
double NeedleClampCallback(ElementHeader* element) {
  static_assert(Lower < Upper);
  const double value = reinterpret_cast<NeedleElement*>(element)->variable.value.number;
  if (value > Upper) return Upper;
  if (value < Lower) return Lower;
  return value;
}

// Bitmap resource ids; needle i shows first_needle + i.
struct Bitmaps {
  int32_t background = 0x1000;
  int32_t face = 0x1100;
  int32_t first_needle = 0x1101;
};

// Where the first needle stands in the tree: the face's child, or the
// background's second child beside the face. A second needle is always the
// first one's child, drawn above it.
enum class NeedlesHang { OnFace, BesideFace };

// Whether the face carries the dial's failure list or none.
enum class FaceFailures { Shared, None };

// What the dial's mouse area list holds: nothing (no list at all), a tooltip
// area inside the outer parent, or the tooltip on the outer parent itself.
enum class TooltipPlacement { None, InnerArea, WholeGauge };

struct Tooltip {
  TooltipPlacement placement = TooltipPlacement::None;
  Box box{};             // the inner area, from the gauge's top-left
  uint32_t help_id = 0;  // the tooltip text
};

// The parts of a dial that are not in its tables.
struct DialSpec {
  Bitmaps bitmaps{};
  Point centre{};  // where every needle turns, in background pixels
  Point pivot{};   // the turning point in each needle bitmap
  uint32_t face_flags = LitFlags;
  FaceFailures face_failures = FaceFailures::Shared;
  NeedlesHang needles_hang = NeedlesHang::OnFace;
  uint32_t turning_rate = SteadyTurningRate;
  Tooltip tooltip{};
};

// The usual dial: the lit face over the background, both carrying the
// failure list, the needles on the face turning at the steady rate, and a
// tooltip area over `tooltip_box`.
constexpr DialSpec with_tooltip(Bitmaps bitmaps, Point centre, Point pivot, Box tooltip_box, uint32_t help_id) {
  return {.bitmaps = bitmaps,
          .centre = centre,
          .pivot = pivot,
          .tooltip = {.placement = TooltipPlacement::InnerArea, .box = tooltip_box, .help_id = help_id}};
}

// What one needle reads: its token, and the callback that converts the value
// (none: the needle shows the variable as it is).
struct NeedleBinding {
  uint32_t token{};
  ElementCallback callback{};
};

template <size_t Rows, size_t Keys, size_t Needles>
struct Dial {
  static_assert(Needles == 1 || Needles == 2, "a dial has one needle or two");
  static_assert(Rows >= 2, "a scale needs two rows at least");

  // The one table every needle turns through.
  std::array<NonlinearityTable, Rows> scale;
  // The one list the needles (and the face) carry.
  std::array<FailureRecord, Keys + 1> failure_list;
  std::array<NeedleElement, Needles> needles;
  // Needle i's child list: needle i + 1. The last needle has none.
  std::array<std::array<ElementHeader*, 2>, Needles - 1> needle_children;
  std::array<ElementHeader*, 2> face_children;
  StaticImageElement face;
  std::array<ElementHeader*, 3> background_children;
  // The root, drawn with its key colour left out (in most dials it is all
  // key colour and only gives the gauge its extent).
  StaticImageElement background;
  // The GaugeHeader's root slot.
  std::array<ElementHeader*, 2> root;
  // Ended by its end-of-list entry; the entries after it stay end-of-list too.
  std::array<MouseArea, 5> mouse_areas;

  constexpr Dial(const DialSpec& spec, const CalibrationPoint (&rows)[Rows], const FailureEntry (&keys)[Keys],
                 const NeedleBinding (&bindings)[Needles])
      : scale(calibration(rows)),
        failure_list(failures(keys)),
        needles(),
        needle_children(),
        face_children(),
        face{.header = {.kind = ElementKind::StaticImage, .resource_id = spec.bitmaps.face, .position = {0, 0},
                        .gauge_header = &ModuleGauge,
                        .children = spec.needles_hang == NeedlesHang::OnFace ? face_children.data() : nullptr,
                        .failure_list = spec.face_failures == FaceFailures::Shared ? failure_list.data() : nullptr,
                        .image_flags = spec.face_flags}},
        background_children(),
        background{.header = {.kind = ElementKind::StaticImage, .resource_id = spec.bitmaps.background,
                              .position = {0, 0}, .gauge_header = &ModuleGauge,
                              .children = background_children.data(), .image_flags = ImageFlags::Transparent}},
        root(children({&background.header})),
        mouse_areas() {
    for (size_t i = 0; i + 1 < Needles; ++i) needle_children[i] = children({&needles[i + 1].header});
    for (size_t i = 0; i < Needles; ++i) {
      needles[i] = NeedleElement{
          .header = {.kind = ElementKind::Needle, .resource_id = spec.bitmaps.first_needle + int32_t(i),
                     .position = spec.centre, .pivot = spec.pivot, .gauge_header = &ModuleGauge,
                     .children = i + 1 < Needles ? needle_children[i].data() : nullptr,
                     .failure_list = failure_list.data(), .image_flags = LitFlags},
          .variable = bind(bindings[i].token),
          .callback = bindings[i].callback,
          .calibration = scale.data(),
          .calibration_rows = uint32_t(Rows),
          .turning_rate = spec.turning_rate,
      };
    }
    if (spec.needles_hang == NeedlesHang::OnFace) {
      face_children = children({&needles[0].header});
      background_children = {&face.header, nullptr, nullptr};
    } else {
      background_children = {&face.header, &needles[0].header, nullptr};
    }
    switch (spec.tooltip.placement) {
      case TooltipPlacement::None:
        break;
      case TooltipPlacement::InnerArea:
        mouse_areas = frame::mouse_areas(
            {parent(WholeGauge), parent(spec.tooltip.box, spec.tooltip.help_id), end_parent(), end_parent()});
        break;
      case TooltipPlacement::WholeGauge: {
        const auto list = frame::mouse_areas({parent(WholeGauge, spec.tooltip.help_id), end_parent()});
        for (size_t i = 0; i < list.size(); ++i) mouse_areas[i] = list[i];
        break;
      }
    }
  }
};

struct DialGaugeDecl {
  const char* gauge_name;
  uint32_t default_width_mm;
};

// The dial's one gauge, made from the dial and the DialSpec it was made from:
// header version 700 with the plain forwarding lifecycle, and the mouse area
// list only where the DialSpec places a tooltip.
template <size_t Rows, size_t Keys, size_t Needles>
constexpr GaugeHeader gauge(Dial<Rows, Keys, Needles>& dial, const DialSpec& spec, const DialGaugeDecl& d) {
  return gauge_700({.gauge_name = d.gauge_name,
                    .root_slot = dial.root.data(),
                    .default_width_mm = d.default_width_mm,
                    .mouse_areas = spec.tooltip.placement == TooltipPlacement::None ? nullptr : dial.mouse_areas.data()});
}

}  // namespace frame::needle_dial
