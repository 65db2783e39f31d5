// Timed mouse and key actions, performed by the window as if a user did
// them: for tests and demonstrations. The format is InputScriptHelp below,
// which `panel run --help` prints.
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

inline constexpr const char* InputScriptHelp =
    "A --script file: one action a line, TIME ACTION [ARGUMENTS]; TIME in seconds of the window's clock\n"
    "(18 updates a second, so an action lands on the same update however fast the machine draws); '#' starts a comment.\n"
    "  move X Y          the pointer to panel pixel (X, Y)\n"
    "  press [X Y]       the left button down (at the point, when given)\n"
    "  press X Y MODS    the same with modifier keys held: Shift, Ctrl, Alt, Shift+Ctrl, ... (a Shift-click)\n"
    "  release           the left button up\n"
    "  click X Y [MODS]  move there, press (with MODS held, when given), and release one update later\n"
    "  key NAME          a key pressed and let go: N, Space, F12, Tab, Esc, Ctrl+Q, ...\n"
    "  resize W H        the window to W x H screen points, as a user dragging its edge (1 to 8192 on a side)\n"
    "  expose            the window told that its pixels were lost, as when uncovered\n"
    "  screenshot FILE   the window's frame as presented, to a PNG\n"
    "  quit              closes the window (without asking about unsaved edits)\n"
    "  field NAME VALUE  the layout editor: VALUE (the rest of the line) typed into its field NAME, as Enter does\n"
    "  button NAME       the layout editor: its button NAME pressed\n"
    "  palette MODULE    the layout editor: MODULE taken from its palette; the next release over the panel places it\n"
    "  (the editor's fields and buttons: below the window's keys)\n"
    "For example:  0.5 click 120 80\n              2 screenshot after.png\n              2.1 quit";

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptStep {
  enum class Kind { Move, Press, Release, Key, Resize, Expose, Screenshot, Quit, Field, Button, Palette };
  double time_s = 0;
  Kind kind = Kind::Quit;
  bool has_point = false;
  double x = 0, y = 0;          // panel pixels (Move, and Press with a point); screen points (Resize)
  SDL_Keycode key = SDLK_UNKNOWN;
  uint16_t modifiers = 0;       // SDL modifier bits held with the key (or the press)
  std::string path;             // Screenshot
  std::string name, value;      // Field (name, value), Button (name), Palette (the module, in name)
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
