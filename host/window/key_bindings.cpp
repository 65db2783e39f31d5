/*
 * Turns key presses into window actions from a single table, and works out the time scales those
 * actions lead to. PanelWindow looks a key up with action_for_key, then asks direct_time_scale,
 * and handles the action itself when that gives nothing; the plus and minus keys go through
 * step_time_scale.
 */
#include "key_bindings.h"

#include <iterator>

namespace panel {

namespace {

using enum WindowAction;

// An action may have several keys, but a key and Ctrl pair should appear once, as the lookup stops
// at the first match.
constexpr KeyBinding Bindings[] = {
    {SDLK_n, false, ToggleLighting, "N"},
    {SDLK_SPACE, false, TogglePause, "Space"},
    {SDLK_1, false, TimeScale1, "1"},
    {SDLK_2, false, TimeScale2, "2"},
    {SDLK_3, false, TimeScale4, "3"},
    {SDLK_4, false, TimeScale8, "4"},
    {SDLK_KP_1, false, TimeScale1, "1"},
    {SDLK_KP_2, false, TimeScale2, "2"},
    {SDLK_KP_3, false, TimeScale4, "3"},
    {SDLK_KP_4, false, TimeScale8, "4"},
    {SDLK_PLUS, false, TimeScaleUp, "+"},
    {SDLK_EQUALS, false, TimeScaleUp, "+"},  // the "+" of most keyboards without Shift
    {SDLK_KP_PLUS, false, TimeScaleUp, "+"},
    {SDLK_MINUS, false, TimeScaleDown, "-"},
    {SDLK_KP_MINUS, false, TimeScaleDown, "-"},
    {SDLK_r, false, Restart, "R"},
    {SDLK_F11, false, ToggleFullscreen, "F11"},
    {SDLK_f, false, ToggleFullscreen, "F"},
    {SDLK_F12, false, Screenshot, "F12"},
    {SDLK_TAB, false, ToggleInspector, "Tab"},
    {SDLK_i, false, ToggleInspector, "I"},
    {SDLK_h, false, ToggleHotspots, "H"},
    {SDLK_e, false, ToggleEdit, "E"},
    {SDLK_LEFTBRACKET, false, FloodDown, "["},
    {SDLK_RIGHTBRACKET, false, FloodUp, "]"},
    {SDLK_ESCAPE, false, Escape, "Esc"},
    {SDLK_q, true, Quit, "Ctrl+Q"},
};

}  // namespace

std::span<const KeyBinding> key_bindings() { return Bindings; }

std::optional<WindowAction> action_for_key(SDL_Keycode key, uint16_t modifiers) {
  // Ctrl must match exactly: Ctrl+N does nothing, and neither does Q alone.
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool other = (modifiers & (KMOD_ALT | KMOD_GUI)) != 0;
  if (other) return std::nullopt;
  for (const KeyBinding& b : Bindings)
    if (b.key == key && b.ctrl == ctrl) return b.action;
  return std::nullopt;
}

// From 3, up gives 4 and down gives 2. The tiny margin makes a scale that differs from a step only
// by rounding count as that step, so a key press moves on instead of landing on it again.
double step_time_scale(double current, int direction) {
  constexpr size_t n = std::size(TimeScaleSteps);
  if (direction > 0) {
    for (size_t i = 0; i < n; ++i)
      if (TimeScaleSteps[i] > current * (1 + 1e-9)) return TimeScaleSteps[i];
    return TimeScaleSteps[n - 1];
  }
  // Testing before the decrement lets the unsigned index reach 0 without wrapping.
  for (size_t i = n; i-- > 0;)
    if (TimeScaleSteps[i] < current * (1 - 1e-9)) return TimeScaleSteps[i];
  return TimeScaleSteps[0];
}

// The names carry the scale, not the key: key 3 sets 4 and key 4 sets 8.
std::optional<double> direct_time_scale(WindowAction action) {
  switch (action) {
    case TimeScale1: return 1.0;
    case TimeScale2: return 2.0;
    case TimeScale4: return 4.0;
    case TimeScale8: return 8.0;
    default: return std::nullopt;
  }
}

}  // namespace panel
