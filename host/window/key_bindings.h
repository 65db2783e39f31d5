// The window's keys: which key does what. One table serves the window, the
// scripted input and the help text's test, so that they cannot disagree.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <span>

namespace panel {

enum class WindowAction {
  ToggleLighting,
  TogglePause,
  TimeScale1,
  TimeScale2,
  TimeScale4,
  TimeScale8,
  TimeScaleUp,
  TimeScaleDown,
  Restart,
  ToggleFullscreen,
  Screenshot,
  ToggleInspector,
  ToggleHotspots,
  ToggleEdit,  // the layout editor on or off (host/window/edit_mode.h)
  FloodDown,  // the panel's flood light a step dimmer
  FloodUp,    // a step brighter
  Escape,  // leaves full screen, otherwise quits
  Quit,
};

struct KeyBinding {
  SDL_Keycode key;
  bool ctrl;  // the binding wants Ctrl held; the others want neither Ctrl, Alt nor the system key
  WindowAction action;
  const char* help_name;  // how the key is written in the help text
};

std::span<const KeyBinding> key_bindings();

// The action of a key pressed with these SDL modifier bits, if any. Shift
// does not matter, so that "+" works wherever a keyboard puts it.
std::optional<WindowAction> action_for_key(SDL_Keycode key, uint16_t modifiers);

// The time scales the keys step through, slowest first.
inline constexpr double TimeScaleSteps[] = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};
// The next step up (+1) or down (-1) from `current`; a scale between steps
// goes to the nearest step in that direction, and the ends stay.
double step_time_scale(double current, int direction);
// The scale an action sets, for the four direct keys.
std::optional<double> direct_time_scale(WindowAction action);

}  // namespace panel
