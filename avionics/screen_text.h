// The green text of the avionics screens (the radio management display and
// the autopilot's display unit): one line in a fixed-pitch face, centred on
// its grid over the screen's own fill, the digits being tuned in the
// highlight colour, and the writing of a callback's text into the host's
// buffer. Each panel declares its lines with screen_text and its own
// positions, boxes, variables, callbacks and failure lists.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "frame/module.h"

namespace avionics_screen {

inline constexpr uint32_t TextRgb = 0x008000;
inline constexpr uint32_t ScreenRgb = 0x080808;  // the screen's fill, behind the text boxes
inline constexpr uint32_t HighlightRgb = 0xFFFF00;
inline constexpr uint32_t TextFlags = frame::ImageFlags::Bright | frame::ImageFlags::Erase;  // 0x6

struct TextDecl {
  frame::Point position;
  frame::Size box;
  uint32_t max_chars;
  frame::ModuleVar variables[3];  // unbound ones have token 0
  frame::ElementCallback callback;
  const frame::FailureRecord* failure_list;
  const frame::HighlightRange* highlights;  // or null
  frame::ElementHeader* const* next;        // the child list, or null
};

// One line of the screen.
constexpr frame::StringElement screen_text(const TextDecl& d) {
  return {
      .header = {.kind = frame::ElementKind::String, .resource_id = -1, .position = d.position,
                 .gauge_header = &frame::ModuleGauge, .children = d.next, .failure_list = d.failure_list,
                 .image_flags = TextFlags},
      .variables = {d.variables[0], d.variables[1], d.variables[2]},
      .callback = d.callback,
      .box = d.box,
      .foreground_rgb = TextRgb, .background_rgb = ScreenRgb, .highlight_rgb = HighlightRgb,
      .font_face = "Courier New", .font_weight = 400, .font_charset = 1,
      .draw_text_flags = frame::DrawTextFlags::CentredLine,
      .max_chars = d.max_chars,
      .highlights = d.highlights,
  };
}

// Writes at most the element's declared number of characters into the
// buffer the host holds for it.
[[gnu::format(printf, 2, 3)]] inline void write_text(frame::StringElement* string, const char* format, ...) {
  if (string->text == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(string->text, size_t(string->max_chars) + 1, format, args);
  va_end(args);
}

}  // namespace avionics_screen
