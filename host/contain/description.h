// The description of a module that its worker sends the host: what the
// worker's own walk of the module's declarations found (or the problems
// that stopped it), as data. The host never opens a module in its own
// process; it takes the gauge's name, version, default width, elements,
// bound tokens and declared mouse areas from this message and, because a
// worker runs someone else's code, checks every field as a module file is
// checked (tree order, kinds, counts, sizes, the bitmaps named present in
// the file's notes with consistent sizes, the mouse list's grammar) before
// anything uses it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/load/bitmap.h"
#include "host/load/element_description.h"
#include "host/load/module_record.h"

namespace panel {
class ModuleFile;
}

namespace panel::contain {

struct DescribedFailure {
  uint32_t key = 0;
  uint32_t action = 0;
  bool operator==(const DescribedFailure&) const = default;
};

struct DescribedElement {
  ElementDescription element{};
  uint32_t calibration_rows = 0;  // needles
  uint32_t highlight_count = 0;   // strings: highlight ranges declared
  std::vector<DescribedFailure> failures;
  std::vector<uint32_t> tokens;   // the tokens it binds (0 for none), in record order: at most MaxElementTokens
  bool operator==(const DescribedElement&) const = default;
};

struct ModuleDescription {
  // What stopped the worker: its trial's or its walk's problems, each one
  // line. A description with problems carries nothing else.
  std::vector<std::string> problems;
  std::string gauge_name;
  uint32_t header_version = 0;
  uint32_t default_width_mm = 0;
  std::vector<DescribedElement> elements;  // tree order
  std::vector<uint32_t> bound_tokens;
  std::vector<DeclaredMouseArea> mouse_areas;  // the declared list without its end
  // What the worker's walk (`findings`) and the module's trial
  // (`trial_findings`, none when the bytes were tried before) found that a
  // maker should hear of but the host does not refuse; each one line.
  std::vector<std::string> findings;
  std::vector<std::string> trial_findings;
  bool operator==(const ModuleDescription&) const = default;
};

// Bounds on a description, beyond which it is refused as it arrives.
inline constexpr size_t MaxDescribedProblems = 64;
inline constexpr size_t MaxProblemLength = 512;
inline constexpr size_t MaxDescribedTokens = 1 << 16;
inline constexpr size_t MaxDescribedFindings = 64;
inline constexpr size_t MaxElementTokens = 3;
// The most problems the host's check names: a description of a few hundred
// kilobytes can name millions of missing bitmaps (thousands of icons of
// thousands of states), which would take the host seconds and gigabytes to
// list. Past it one more line says there are more.
inline constexpr size_t MaxCheckedProblems = 256;

// In the worker: the description of a module opened there and checked.
ModuleDescription describe(const ModuleFile& module);

void write_description(std::string& out, const ModuleDescription& description);
// Reads what write_description wrote. False when the bytes are cut short,
// malformed or beyond the bounds above; the problems then read are made
// printable.
bool read_description(std::string_view bytes, ModuleDescription& out);

// Every problem of a description, against the bitmaps the host read from
// the module file's notes (`bitmap_problems` are what that reading found).
// The messages are those a module file with the same declarations gets.
std::vector<std::string> check_description(const ModuleDescription& description, const std::map<int32_t, Bitmap>& bitmaps,
                                           const std::set<int32_t>& malformed, const std::vector<std::string>& bitmap_problems);

}  // namespace panel::contain
