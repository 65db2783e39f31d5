// The round engine dial shared by the rpm, exhaust temperature, oil pressure
// and fuel flow gauges: an all-key background that only gives the gauge its
// extent, the lit dial face, and one or two needles turning about the dial
// centre through one calibration table. The face and every needle share one
// failure list; the mouse area list only gives the gauge its tooltip.
//
// A module declares its differences (centre, scale, failure keys, needles,
// tooltip) and its GaugeHeader; the tree they make is wired here once:
//   background -> face -> first needle (0x1101, L) -> second needle (0x1102, R)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/module.h"

namespace engine_dial {

// Bitmap resource ids, the same in every engine dial. The painters add the
// pictures under these ids and the declarations below name them.
inline constexpr int32_t BackgroundBitmap = 0x1000;  // all key colour
inline constexpr int32_t FaceBitmap = 0x1100;
inline constexpr int32_t FirstNeedleBitmap = 0x1101;   // the single needle, or needle L
inline constexpr int32_t SecondNeedleBitmap = 0x1102;  // needle R of the two-needle dials

// Every needle bitmap is 38 x 13, pointing right, turning about (6, 6).
inline constexpr frame::Point NeedlePivot{6, 6};
inline constexpr int NeedleWidth = 38;
inline constexpr int NeedleHeight = 13;
inline constexpr uint32_t NeedleTurningRate = 6;  // degrees per second

inline constexpr uint32_t LitFlags =
    frame::ImageFlags::Luminous | frame::ImageFlags::Erase | frame::ImageFlags::Transparent;

// What one needle reads: its token, and the callback that converts the value
// (none: the needle shows the variable as it is).
struct NeedleBinding {
  uint32_t token{};
  frame::ElementCallback callback{};
};

// The parts of a dial that are not in its tables.
struct DialSpec {
  frame::Point centre{};      // where every needle turns, in background pixels
  frame::Box tooltip_box{};   // the tooltip area, the whole background
  uint32_t help_id{};         // the tooltip text
};

template <size_t Rows, size_t Keys, size_t Needles>
struct Dial {
  static_assert(Needles == 1 || Needles == 2, "an engine dial has one needle or two");
  static_assert(Rows >= 2, "a scale needs two rows at least");

  // The one table both needles turn through.
  std::array<frame::NonlinearityTable, Rows> scale;
  // The one list the face and every needle carry.
  std::array<frame::FailureRecord, Keys + 1> failure_list;
  std::array<frame::NeedleElement, Needles> needles;
  // Needle i's child list: needle i + 1, drawn above it. The last needle has none.
  std::array<std::array<frame::ElementHeader*, 2>, Needles - 1> needle_children;
  std::array<frame::ElementHeader*, 2> face_children;
  frame::StaticImageElement face;
  std::array<frame::ElementHeader*, 2> background_children;
  frame::StaticImageElement background;
  // The GaugeHeader's root slot.
  std::array<frame::ElementHeader*, 2> root;
  std::array<frame::MouseArea, 5> mouse_areas;

  constexpr Dial(const DialSpec& spec, const frame::CalibrationPoint (&rows)[Rows],
                 const frame::FailureEntry (&keys)[Keys], const NeedleBinding (&bindings)[Needles])
      : scale(frame::calibration(rows)),
        failure_list(frame::failures(keys)),
        needles(),
        needle_children(),
        face_children(frame::children({&needles[0].header})),
        face{.header = {.kind = frame::ElementKind::StaticImage, .resource_id = FaceBitmap, .position = {0, 0},
                        .gauge_header = &frame::ModuleGauge, .children = face_children.data(),
                        .failure_list = failure_list.data(), .image_flags = LitFlags}},
        background_children(frame::children({&face.header})),
        background{.header = {.kind = frame::ElementKind::StaticImage, .resource_id = BackgroundBitmap,
                              .position = {0, 0}, .gauge_header = &frame::ModuleGauge,
                              .children = background_children.data(),
                              .image_flags = frame::ImageFlags::Transparent}},
        root(frame::children({&background.header})),
        mouse_areas(frame::mouse_areas({
            frame::parent(frame::WholeGauge),
            frame::parent(spec.tooltip_box, spec.help_id),
            frame::end_parent(),
            frame::end_parent(),
        })) {
    for (size_t i = 0; i + 1 < Needles; ++i) needle_children[i] = frame::children({&needles[i + 1].header});
    for (size_t i = 0; i < Needles; ++i) {
      needles[i] = frame::NeedleElement{
          .header = {.kind = frame::ElementKind::Needle, .resource_id = FirstNeedleBitmap + int32_t(i),
                     .position = spec.centre, .pivot = NeedlePivot, .gauge_header = &frame::ModuleGauge,
                     .children = i + 1 < Needles ? needle_children[i].data() : nullptr,
                     .failure_list = failure_list.data(), .image_flags = LitFlags},
          .variable = frame::bind(bindings[i].token),
          .callback = bindings[i].callback,
          .calibration = scale.data(),
          .calibration_rows = uint32_t(Rows),
          .turning_rate = NeedleTurningRate,
      };
    }
  }
};

}  // namespace engine_dial
