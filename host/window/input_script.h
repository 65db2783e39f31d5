// Timed mouse and key actions, performed by the window as if a user did
// them: for tests and demonstrations. One action a line:
//
//   TIME ACTION [ARGUMENTS]       TIME in seconds of the window's clock; "#" starts a comment
//     move X Y                    the pointer to panel pixel (X, Y)
//     press [X Y]                 the left button down (at the point, when given)
//     release                     the left button up
//     click X Y                   move there, press, and release one update later
//     key NAME                    a key pressed and let go: N, Space, F12, Tab, Esc, Ctrl+Q, ...
//     resize W H                  the window to W x H screen points, as a user dragging its edge
//                                 (1 to MaxWindowSide, window.h, on a side)
//     expose                      the window told that its pixels were lost, as when uncovered
//     screenshot FILE             the window's frame as presented, to a PNG
//     quit                        closes the window
//
// The window's clock counts its updates (18 a second), so an action lands on
// the same update however fast the machine draws.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptStep {
  enum class Kind { Move, Press, Release, Key, Resize, Expose, Screenshot, Quit };
  double time_s = 0;
  Kind kind = Kind::Quit;
  bool has_point = false;
  double x = 0, y = 0;          // panel pixels (Move, and Press with a point); screen points (Resize)
  SDL_Keycode key = SDLK_UNKNOWN;
  uint16_t modifiers = 0;       // SDL modifier bits held with the key
  std::string path;             // Screenshot
  int line = 0;                 // where the step was written
};

// The steps of a script in the order they happen (by time, then as
// written). Throws ScriptError naming `name`, the line and the problem.
std::vector<ScriptStep> parse_input_script(std::string_view text, const std::string& name);
std::vector<ScriptStep> load_input_script(const std::string& path);

// A key as the script writes it ("N", "Space", "F12", "Ctrl+Q"); false when
// the name is unknown.
bool parse_key_name(std::string_view text, SDL_Keycode& key, uint16_t& modifiers);

}  // namespace panel
