/*
 * Turns the text of an input script into a list of steps ordered by time. load_input_script reads
 * the file, passes its text to parse_input_script and then checks that the screenshots can be
 * written. The parser cuts the text into lines and words, picks a step's kind by the action word
 * and checks the arguments; keys and held modifiers both go through parse_key_name. The first
 * problem throws a ScriptError, so a caller gets the whole script or none of it.
 */
#include "input_script.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "host/load/output_file.h"
#include "host/load/regular_file.h"
#include "host/window/fixed_step_clock.h"
#include "host/window/window.h"

static_assert(panel::MaxWindowSide == 8192, "InputScriptHelp states the largest resize a script may ask for");

namespace panel {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
  // be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits at any run of white space, which also drops the carriage return of a Windows line end.
// There is no quoting, so a single word can't hold a space.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole word must be a finite number: "1.5" and "1e3" pass, while "5px", "+5" and "inf" are
// refused. The decimal sign is a point in every locale.
bool parse_number(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace

// Reads names such as "Ctrl+Shift+s": both modifier bits are set and the key is 's'. On false, key
// is untouched but modifiers may hold those read so far.
bool parse_key_name(std::string_view text, SDL_Keycode& key, uint16_t& modifiers) {
  modifiers = 0;
  // The key comes last; a lone "+" is the plus key itself.
  std::string_view rest = text;
  // Stops at one character, so "Ctrl++" gives the plus key with Ctrl held.
  while (rest.size() > 1) {
    const size_t plus = rest.find('+');
    if (plus == std::string_view::npos || plus == 0) break;
    const std::string m = lower(rest.substr(0, plus));
    if (m == "ctrl" || m == "control") modifiers |= KMOD_LCTRL;
    else if (m == "shift") modifiers |= KMOD_LSHIFT;
    else if (m == "alt") modifiers |= KMOD_LALT;
    else return false;
    rest = rest.substr(plus + 1);
  }
  // A name that ends after its modifier, such as "Ctrl+", has no key.
  if (rest.empty()) return false;
  const std::string name = lower(rest);
  // The keys that type a character carry it as their code in SDL's keymap.
  struct Named {
    const char* name;
    SDL_Keycode key;
  };
  static constexpr Named Characters[] = {
      {"space", SDLK_SPACE}, {"tab", SDLK_TAB},           {"esc", SDLK_ESCAPE},       {"escape", SDLK_ESCAPE},
      {"return", SDLK_RETURN}, {"enter", SDLK_RETURN},    {"backspace", SDLK_BACKSPACE}, {"delete", SDLK_DELETE},
  };
  for (const Named& n : Characters)
    if (name == n.name) {
      key = n.key;
      return true;
    }
  // The name is already in lower case, as SDL's letter codes are, so "A" gives 'a' without Shift;
  // Shift has to be written out.
  if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0]))) {
    key = SDL_Keycode(name[0]);
    return true;
  }
  // Other names, such as "F5" or "Left", are looked up in SDL's table. The copy into a string
  // gives SDL the terminating zero a string_view lacks.
  const SDL_Scancode sc = SDL_GetScancodeFromName(std::string(rest).c_str());
  if (sc == SDL_SCANCODE_UNKNOWN) return false;
  key = SDL_SCANCODE_TO_KEYCODE(sc);
  return true;
}

std::vector<ScriptStep> parse_input_script(std::string_view text, const std::string& name) {
  std::vector<ScriptStep> steps;
  int line_no = 0;
  size_t pos = 0;
  // pos goes one past the line's end, so a last line without a newline is still read and then ends
  // the loop. Empty text counts as one empty line and gives no steps.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    // A # starts a comment wherever it stands, so file names and field values can't contain one.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    auto fail = [&](const std::string& problem) -> ScriptError {
      return ScriptError(name + ":" + std::to_string(line_no) + ": " + problem);
    };
    if (w.size() < 2) throw fail("a time and an action are needed");
    ScriptStep s;
    s.line = line_no;
    if (!parse_number(w[0], s.time_s) || s.time_s < 0) throw fail("'" + w[0] + "' is not a time in seconds");
    const std::string action = lower(w[1]);
    const size_t args = w.size() - 2;
    // Reads two words without looking at how many there are; the argument count must be checked
    // first.
    auto point = [&](size_t first) {
      if (!parse_number(w[first], s.x) || !parse_number(w[first + 1], s.y))
        throw fail("'" + w[first] + " " + w[first + 1] + "' is not a point in panel pixels");
      s.has_point = true;
    };
    // Modifier keys held with a press: "Shift", "Ctrl+Shift".
    auto held = [&](size_t at) {
      SDL_Keycode key = SDLK_UNKNOWN;
      // Borrows the key parser by adding a key: "Ctrl+Shift" is read as "Ctrl+Shift+a", and the
      // 'a' is thrown away.
      if (!parse_key_name(w[at] + "+a", key, s.modifiers) || s.modifiers == 0)
        throw fail("'" + w[at] + "' is not a modifier key (Shift, Ctrl, Alt, joined by +)");
    };
    auto expect_args = [&](size_t n, const char* what) {
      if (args != n) throw fail("'" + action + "' takes " + what);
    };
    if (action == "move") {
      expect_args(2, "a point X Y");
      s.kind = ScriptStep::Kind::Move;
      point(2);
    } else if (action == "press") {
      if (args != 0 && args != 2 && args != 3) throw fail("'press' takes nothing, or a point X Y and modifier keys held");
      s.kind = ScriptStep::Kind::Press;
      if (args >= 2) point(2);
      if (args == 3) held(4);
    } else if (action == "release") {
      expect_args(0, "nothing");
      s.kind = ScriptStep::Kind::Release;
    } else if (action == "click") {
      if (args != 2 && args != 3) throw fail("'click' takes a point X Y and modifier keys held");
      s.kind = ScriptStep::Kind::Press;
      point(2);
      if (args == 3) held(4);
      steps.push_back(s);
      // A click becomes two steps, the release one update after the press: pressed at 2 s,
      // released at about 2.056 s. The release carries no point and no modifiers.
      ScriptStep up;
      up.kind = ScriptStep::Kind::Release;
      up.time_s = s.time_s + 1.0 / UpdatesPerSecond;
      up.line = line_no;
      steps.push_back(up);
      // Both steps are already in the list, so the common push_back below must be passed over.
      continue;
    } else if (action == "key") {
      expect_args(1, "one key name");
      s.kind = ScriptStep::Kind::Key;
      if (!parse_key_name(w[2], s.key, s.modifiers)) throw fail("'" + w[2] + "' is not a key name");
    } else if (action == "resize") {
      expect_args(2, "a size W H");
      s.kind = ScriptStep::Kind::Resize;
      // The size travels in x and y, but has_point stays false because it is no place on the
      // panel.
      if (!parse_number(w[2], s.x) || !parse_number(w[3], s.y) || s.x < 1 || s.y < 1)
        throw fail("'" + w[2] + " " + w[3] + "' is not a window size");
      if (s.x > MaxWindowSide || s.y > MaxWindowSide)
        throw fail("'" + w[2] + " " + w[3] + "' is larger than the window may be (" + std::to_string(MaxWindowSide) +
                   " screen points on a side)");
    } else if (action == "screenshot") {
      expect_args(1, "one file name");
      s.kind = ScriptStep::Kind::Screenshot;
      s.path = w[2];
    } else if (action == "expose") {
      expect_args(0, "nothing");
      s.kind = ScriptStep::Kind::Expose;
    } else if (action == "quit") {
      expect_args(0, "nothing");
      s.kind = ScriptStep::Kind::Quit;
    } else if (action == "field") {
      if (args < 1) throw fail("'field' takes a field's name and the value typed");
      s.kind = ScriptStep::Kind::Field;
      s.name = w[2];
      // The remaining words are joined by single spaces, so wider gaps shrink to one. With no
      // words left the value is empty, which is accepted.
      for (size_t i = 3; i < w.size(); ++i) s.value += (i > 3 ? " " : "") + w[i];
    } else if (action == "button" || action == "palette") {
      expect_args(1, action == "button" ? "a button's name" : "a module's name");
      s.kind = action == "button" ? ScriptStep::Kind::Button : ScriptStep::Kind::Palette;
      s.name = w[2];
    } else {
      throw fail("'" + w[1] +
                 "' is not an action (move, press, release, click, key, resize, expose, screenshot, quit, field, button, "
                 "palette)");
    }
    steps.push_back(s);
  }
  // Lines may stand in any order. Steps of equal time keep the order they were written in, and a
  // click's release can fall behind a later line: after a click at 1 s, a move at 1.03 s comes
  // before the release at 1.056 s.
  std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.time_s < b.time_s; });
  return steps;
}

std::vector<ScriptStep> load_input_script(const std::string& path) {
  // Regular files of a few megabytes only: a FIFO or a device never blocks the window.
  constexpr size_t MaxScriptBytes = 4u << 20;
  std::string text;
  if (std::string problem = read_regular_file(path, MaxScriptBytes, text); !problem.empty())
    throw ScriptError(path + ": " + problem);
  // The path serves as the script's name, so problems read as path, line and reason.
  std::vector<ScriptStep> steps = parse_input_script(text, path);
  // A picture that could not be written is told before the window opens.
  for (const ScriptStep& s : steps)
    if (s.kind == ScriptStep::Kind::Screenshot)
      if (const std::string problem = output_file_problem(s.path); !problem.empty())
        throw ScriptError(path + ":" + std::to_string(s.line) + ": '" + s.path + "': " + problem);
  return steps;
}

}  // namespace panel
