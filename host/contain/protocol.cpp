/*
 * Turns what passes between the host and a gauge's worker into flat bytes and back, lets either
 * side sleep on a shared word, and judges a worker's response. Host state leaves through
 * write_input and is applied by read_input; results return through write_outputs and read_outputs,
 * and check_outputs then compares them with the elements described at load. The readers test only
 * that the bytes fit the form, while ranges and consistency are left to check_outputs, so a
 * successful read still needs that check. Nothing in the bytes marks a field, so a writer and its
 * reader must change together.
 */
#include "protocol.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace panel {

namespace {

// Fields go out one at a time rather than as a whole struct, so no padding bytes get in and equal
// values give equal bytes. An absent state still takes its four bytes, as a 0 behind a cleared
// flag, which keeps the layout the same either way.
void put_display(ByteWriter& w, const ElementDisplay& d) {
  w.put(int32_t(d.index));
  w.put(int32_t(d.parent));
  w.put(int32_t(d.kind));
  w.put(d.resource);
  w.put(uint8_t(d.drawn));
  w.put(d.value);
  w.put(d.angle_deg);
  w.put(uint8_t(d.state.has_value()));
  w.put(int32_t(d.state.value_or(0)));
  w.put_string(d.text);
  w.put(uint32_t(d.highlight.size()));
  for (auto [first, last] : d.highlight) {
    w.put(int32_t(first));
    w.put(int32_t(last));
  }
  w.put(d.x);
  w.put(d.y);
  w.put(int32_t(d.offset_x));
  w.put(int32_t(d.offset_y));
}

bool get_display(ByteReader& r, ElementDisplay& d) {
  int32_t index, parent, kind, state, offset_x, offset_y;
  uint8_t drawn, has_state;
  uint32_t ranges;
  // A highlight range is two 32-bit numbers, hence the 8: a count of 100 with 799 bytes left fails
  // here, before the resize below can allocate for it.
  if (!r.get(index) || !r.get(parent) || !r.get(kind) || !r.get(d.resource) || !r.get(drawn) || !r.get(d.value) ||
      !r.get(d.angle_deg) || !r.get(has_state) || !r.get(state) || !r.get_string(d.text) || !r.get_count(ranges, 8))
    return false;
  d.index = index;
  d.parent = parent;
  // The number is cast without a range test, so `kind` may hold no named enumerator until
  // element_problem has compared it with the description.
  d.kind = frame::ElementKind(kind);
  d.drawn = drawn != 0;
  // The reset matters when the caller reads into a list used before: resize keeps the old
  // elements, and an old state would otherwise survive.
  if (has_state) d.state = state;
  else d.state.reset();
  d.highlight.resize(ranges);
  for (auto& [first, last] : d.highlight) {
    int32_t a, b;
    if (!r.get(a) || !r.get(b)) return false;
    first = a, last = b;
  }
  if (!r.get(d.x) || !r.get(d.y) || !r.get(offset_x) || !r.get(offset_y)) return false;
  d.offset_x = offset_x;
  d.offset_y = offset_y;
  return true;
}

void put_displays(ByteWriter& w, const std::vector<ElementDisplay>& display) {
  w.put(uint32_t(display.size()));
  for (const ElementDisplay& d : display) put_display(w, d);
}

bool get_displays(ByteReader& r, std::vector<ElementDisplay>& display) {
  uint32_t n;
  // 16 is a floor, less than any element takes, and serves only to bound the resize: a full output
  // area of 1 MiB can claim at most 65,536 elements. Elements that then turn out to be cut short
  // are caught one by one by get_display.
  if (!r.get_count(n, 16)) return false;
  display.resize(n);
  for (ElementDisplay& d : display)
    if (!get_display(r, d)) return false;
  return true;
}

void put_area(ByteWriter& w, const ResolvedArea& a) {
  w.put(int32_t(a.entry));
  w.put(int32_t(a.parent));
  w.put(uint8_t(a.child));
  w.put(a.x);
  w.put(a.y);
  w.put(a.width);
  w.put(a.height);
  w.put(int32_t(a.cursor));
  w.put(a.help_id);
  w.put(a.mouse_flags);
  w.put(a.key_event);
  // The address travels as a plain 64-bit number and means something only in the process that
  // wrote it; null stays null on the way.
  w.put(uint64_t(reinterpret_cast<uintptr_t>(a.function)));
  w.put(uint32_t(a.inner.size()));
  for (int i : a.inner) w.put(int32_t(i));
}

bool get_area(ByteReader& r, ResolvedArea& a) {
  int32_t entry, parent, cursor;
  uint8_t child;
  uint64_t function;
  uint32_t inner;
  if (!r.get(entry) || !r.get(parent) || !r.get(child) || !r.get(a.x) || !r.get(a.y) || !r.get(a.width) ||
      !r.get(a.height) || !r.get(cursor) || !r.get(a.help_id) || !r.get(a.mouse_flags) || !r.get(a.key_event) ||
      !r.get(function) || !r.get_count(inner, 4))
    return false;
  a.entry = entry;
  a.parent = parent;
  a.child = child != 0;
  a.cursor = frame::Cursor(cursor);
  a.function = reinterpret_cast<frame::MouseFunction>(uintptr_t(function));
  a.inner.resize(inner);
  for (int& i : a.inner) {
    int32_t v;
    if (!r.get(v)) return false;
    i = v;
  }
  return true;
}

}  // namespace

void write_display(std::string& out, const std::vector<ElementDisplay>& display) {
  ByteWriter w(out);
  put_displays(w, display);
}

// Bytes left over after the last element fail the read just as missing ones do.
bool read_display(std::string_view bytes, std::vector<ElementDisplay>& out) {
  ByteReader r(bytes);
  return get_displays(r, out) && r.at_end();
}

// Each optional list follows its own flag, so the reader knows whether to expect it. The worker
// also compares the bytes written here with those of its previous call to see whether the mouse
// areas changed, so the form must depend on the values alone.
void write_outputs(std::string& out, const GaugeOutputs& o) {
  ByteWriter w(out);
  w.put(uint8_t(o.installed));
  w.put(uint8_t(o.display_included));
  if (o.display_included) put_displays(w, o.display);
  w.put(o.display_version);
  w.put(uint32_t(o.lookups.size()));
  for (uint32_t t : o.lookups) w.put(t);
  w.put(uint32_t(o.key_events.size()));
  for (const SentKeyEvent& k : o.key_events) {
    w.put(k.id);
    w.put(k.value);
  }
  w.put(o.key_events_dropped);
  w.put(uint32_t(o.mouse_calls.size()));
  for (const MouseFunctionCall& c : o.mouse_calls) {
    w.put(int32_t(c.entry));
    w.put(c.returned);
  }
  w.put(uint8_t(o.mouse_registered));
  w.put(uint8_t(o.mouse_areas_included));
  if (o.mouse_areas_included) {
    w.put(uint32_t(o.mouse_areas.size()));
    for (const ResolvedArea& a : o.mouse_areas) put_area(w, a);
  }
  w.put(uint32_t(o.warnings.size()));
  for (const std::string& s : o.warnings) w.put_string(s);
}

bool read_outputs(std::string_view bytes, GaugeOutputs& o) {
  ByteReader r(bytes);
  uint8_t installed, display_included, registered, areas_included;
  uint32_t n;
  if (!r.get(installed) || !r.get(display_included)) return false;
  o.installed = installed != 0;
  o.display_included = display_included != 0;
  // A display that was left out does not touch `o.display`: whatever the caller's object held
  // before stays there, and `display_included` is what tells the two cases apart. The mouse areas
  // below behave the same way.
  if (o.display_included && !get_displays(r, o.display)) return false;
  if (!r.get(o.display_version) || !r.get_count(n, 4)) return false;
  o.lookups.resize(n);
  for (uint32_t& t : o.lookups)
    if (!r.get(t)) return false;
  if (!r.get_count(n, 8)) return false;
  o.key_events.resize(n);
  for (SentKeyEvent& k : o.key_events)
    if (!r.get(k.id) || !r.get(k.value)) return false;
  if (!r.get(o.key_events_dropped) || !r.get_count(n, 8)) return false;
  o.mouse_calls.resize(n);
  for (MouseFunctionCall& c : o.mouse_calls) {
    int32_t entry;
    if (!r.get(entry) || !r.get(c.returned)) return false;
    c.entry = entry;
  }
  if (!r.get(registered) || !r.get(areas_included)) return false;
  o.mouse_registered = registered != 0;
  o.mouse_areas_included = areas_included != 0;
  if (o.mouse_areas_included) {
    if (!r.get_count(n, 16)) return false;
    o.mouse_areas.resize(n);
    for (ResolvedArea& a : o.mouse_areas)
      if (!get_area(r, a)) return false;
  }
  // Four bytes is the least a warning can take: the length prefix of an empty string.
  if (!r.get_count(n, 4)) return false;
  o.warnings.resize(n);
  for (std::string& s : o.warnings)
    if (!r.get_string(s)) return false;
  return r.at_end();
}

namespace contain {


// The result goes into messages, so UpdateAndDraw carries the name of the first routine it runs,
// and Press and Hold share one. The text after the switch answers for a number that is no Command.
const char* routine_name(Command command) {
  switch (command) {
    case Command::Install: return "install";
    case Command::Update: return "update";
    case Command::Generate: return "generate";
    case Command::Draw: return "draw";
    case Command::UpdateAndDraw: return "update";
    case Command::Kill: return "kill";
    case Command::Press:
    case Command::Hold: return "mouse function";
    case Command::Release: return "release";
    case Command::Exit: return "exit";
  }
  return "routine";
}

// Appends to `out` without clearing it, so a caller that reuses the string has to empty it first.
void write_input(std::string& out, const CommandInput& input, const HostState& state) {
  ByteWriter w(out);
  w.put(input.parameter);
  w.put(input.x);
  w.put(input.y);
  w.put(input.now_s);
  w.put(state.time_s);
  w.put(state.selection);
  w.put(uint32_t(state.failures.size()));
  for (uint32_t key : state.failures) w.put(key);
  // Counted after the fact: the store walks its tokens once.
  const size_t count_at = out.size();
  w.put(uint32_t(0));
  uint32_t count = 0;
  state.variables.for_each([&](uint32_t token, VarType type, double value) {
    w.put(token);
    w.put(uint8_t(type));
    w.put(value);
    ++count;
  });
  // The count is found again by offset, not by pointer, because the appends since may have moved
  // the string's buffer.
  std::memcpy(out.data() + count_at, &count, sizeof count);
}

// The failures are replaced as a whole, so one that the host has ended disappears here too. A
// false return can leave `state` half updated; the worker ends itself in that case rather than run
// a command on it.
bool read_input(std::string_view bytes, CommandInput& input, HostState& state) {
  ByteReader r(bytes);
  uint32_t n;
  if (!r.get(input.parameter) || !r.get(input.x) || !r.get(input.y) || !r.get(input.now_s) || !r.get(state.time_s) ||
      !r.get(state.selection) || !r.get_count(n, 4))
    return false;
  state.failures.clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t key;
    if (!r.get(key)) return false;
    state.failures.insert(key);
  }
  // 13 is 4 bytes of token, 1 of type and 8 of value, written without padding; three variables
  // need 39 bytes.
  if (!r.get_count(n, 13)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t token;
    uint8_t type;
    double value;
    if (!r.get(token) || !r.get(type) || !r.get(value)) return false;
    if (VarType(type) == VarType::Integer) {
      state.variables.declare(token, VarType::Integer);
      state.variables.set_raw(token, uint32_t(value));
    } else {
      state.variables.set(token, value);
    }
  }
  return r.at_end();
}

// The kernel compares the word with `expected` before it sleeps, so a change made between the
// caller's load and this call is not slept through. The result is dropped, and a signal can also
// end the wait, so callers must load the word again and loop. A timeout of 2,500,000,000 ns
// becomes 2 s and 500,000,000 ns.
void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeout_ns) {
  timespec ts{}, *timeout = nullptr;
  if (timeout_ns >= 0) {
    ts.tv_sec = time_t(timeout_ns / 1000000000);
    ts.tv_nsec = long(timeout_ns % 1000000000);
    timeout = &ts;
  }
  // Plain FUTEX_WAIT rather than the private variant, since the waiter and the waker are different
  // processes.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected, timeout, nullptr, 0);
}

// Wakes at most one sleeper. The new value must be stored before this call, or the woken side
// finds the old one and sleeps again.
void futex_wake(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}


namespace {

std::string number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "infinite" : "minus infinite";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

const char* kind_name(frame::ElementKind kind) {
  switch (kind) {
    case frame::ElementKind::StaticImage: return "a static image";
    case frame::ElementKind::Needle: return "a needle";
    case frame::ElementKind::String: return "a string";
    case frame::ElementKind::Icon: return "an icon";
    case frame::ElementKind::MovingImage: return "a moving image";
  }
  return "no kind of element";
}

// Returns the first mismatch between what was handed back and what was described, or an empty
// string. Identity is compared first, so the later tests can rely on the described kind.
std::string element_problem(const ElementDisplay& d, const ElementDescription& e) {
  using frame::ElementKind;
  using std::to_string;
  if (d.index != e.index) return "its index is " + to_string(d.index);
  if (d.parent != e.parent) return "its parent is " + to_string(d.parent) + ", described as " + to_string(e.parent);
  if (d.kind != e.kind) return std::string("it is handed back as ") + kind_name(d.kind) + ", described as " + kind_name(e.kind);
  if (d.resource != e.resource_id) return "its resource is " + to_string(d.resource) + ", described as " + to_string(e.resource_id);
  // NaN needs its own test: it compares false with both 0 and 360 and would pass the range test
  // below. There, 0 is accepted and 360 refused.
  if (!std::isfinite(d.angle_deg)) return "needle angle is " + number_text(d.angle_deg);
  if (d.angle_deg < 0 || d.angle_deg >= 360)
    return "needle angle is " + number_text(d.angle_deg) + " degrees, outside [0, 360)";
  if (d.state) {
    if (e.kind != ElementKind::Icon) return "a state on an element that is no icon";
    // With 3 states, 0 to 2 pass, while -1 and 3 are refused.
    if (*d.state < 0 || uint32_t(*d.state) >= e.state_count)
      return "icon state " + to_string(*d.state) + " of " + to_string(e.state_count) + " states";
  }
  if (!d.text.empty() && e.kind != ElementKind::String) return "a text on an element that is no string";
  if (d.text.size() > e.string.max_chars)
    return "a text of " + to_string(d.text.size()) + " characters, longer than its " + to_string(e.string.max_chars);
  if (!d.highlight.empty()) {
    if (e.kind != ElementKind::String) return "highlights on an element that is no string";
    if (d.highlight.size() > MaxHighlightRanges)
      return to_string(d.highlight.size()) + " highlight ranges, at most " + to_string(MaxHighlightRanges);
    // Both ends are inclusive: in a text of 5 characters [0, 4] passes, while [0, 5] and [2, 1] do
    // not. By the time `last` is cast it is known not to be negative.
    for (auto [first, last] : d.highlight)
      if (first < 0 || last < first || size_t(last) >= d.text.size())
        return "highlight range [" + to_string(first) + ", " + to_string(last) + "] outside its text of " +
               to_string(d.text.size()) + " characters";
  }
  for (int offset : {d.offset_x, d.offset_y})
    if (offset < 0 || offset > MaxOffset)
      return "moving-image offset " + to_string(offset) + " outside [0, " + to_string(MaxOffset) + "]";
  return {};
}

// Entries are 1-based and must rise strictly, though gaps are fine: 1, 3, 4 passes and 1, 3, 3
// does not. A parent is instead a 0-based position in this list, or -1 for none, and must come
// earlier, which rules out cycles: area 2 may have -1, 0 or 1.
std::string area_problem(const std::vector<ResolvedArea>& areas, size_t i) {
  using std::to_string;
  const ResolvedArea& a = areas[i];
  const int self = int(i);
  if (a.entry < 1 || (i > 0 && a.entry <= areas[i - 1].entry))
    return "its entry " + to_string(a.entry) + " is not after the one before";
  if (a.parent == self) return "it is its own parent";
  if (a.parent < -1 || a.parent > self) return "its parent " + to_string(a.parent) + " is no area before it";
  for (double v : {a.x, a.y, a.width, a.height})
    if (!std::isfinite(v) || std::fabs(v) > MaxAreaCoordinate) return "its box holds " + number_text(v);
  if (a.width < 0 || a.height < 0) return "its box has a negative size";
  return {};
}

// After every area's own fields: its inner areas.
std::string inner_problem(const std::vector<ResolvedArea>& areas, size_t i) {
  using std::to_string;
  // Starting `previous` at the area itself makes every inner area come later in the list, and the
  // strict rise rules out duplicates. For area 1 of 5, {2, 4} passes if both name 1 as their
  // parent; {4, 2} and {2, 2} fail. The bounds test has to stay ahead of the look-up by `j`.
  const ResolvedArea& a = areas[i];
  const int n = int(areas.size()), self = int(i);
  int previous = self;
  for (int j : a.inner) {
    if (j == self) return "it is its own inner area";
    if (j < 0 || j >= n) return "inner area " + to_string(j) + " of " + to_string(n) + " areas";
    if (j <= previous) return "inner area " + to_string(j) + " does not come after it and the one before";
    if (areas[size_t(j)].parent != self)
      return "inner area " + to_string(j) + " has " + to_string(areas[size_t(j)].parent) + " as its parent";
    previous = j;
  }
  return {};
}

// Gives an empty string within the limit, else a text such as "too many warnings (17, at most
// 16)".
template <typename T>
std::string too_many(const char* what, const std::vector<T>& items, size_t limit) {
  if (items.size() <= limit) return {};
  return std::string("too many ") + what + " (" + std::to_string(items.size()) + ", at most " + std::to_string(limit) + ")";
}

}  // namespace

std::string check_outputs(const GaugeOutputs& o, const std::vector<ElementDescription>& elements) {
  using std::to_string;
  if (o.display_included) {
    // The sizes must agree before the loop, which walks both lists by one index.
    if (o.display.size() != elements.size())
      return "a bad display (" + to_string(o.display.size()) + " elements, described with " + to_string(elements.size()) + ")";
    for (size_t i = 0; i < elements.size(); ++i)
      if (std::string p = element_problem(o.display[i], elements[i]); !p.empty())
        return "a bad display (element " + to_string(elements[i].index) + ": " + p + ")";
  }
  if (std::string p = too_many("key events", o.key_events, MaxKeyEventsPerResponse); !p.empty()) return p;
  if (std::string p = too_many("look-ups", o.lookups, MaxLookupsPerResponse); !p.empty()) return p;
  if (std::string p = too_many("mouse function calls", o.mouse_calls, MaxMouseCallsPerResponse); !p.empty()) return p;
  for (const MouseFunctionCall& c : o.mouse_calls)
    if (c.entry < 1) return "a mouse function call of area entry " + to_string(c.entry);
  if (o.mouse_areas_included) {
    if (std::string p = too_many("mouse areas", o.mouse_areas, MaxMouseAreas); !p.empty()) return p;
    size_t with_parent = 0, listed_inner = 0;
    // The first check runs over all the areas before the second starts, because inner_problem
    // reads the parents of other areas.
    for (auto* problem : {area_problem, inner_problem})
      for (size_t i = 0; i < o.mouse_areas.size(); ++i)
        if (std::string p = problem(o.mouse_areas, i); !p.empty())
          return "bad mouse areas (area " + to_string(i) + ": " + p + ")";
    for (const ResolvedArea& a : o.mouse_areas) {
      with_parent += a.parent >= 0;
      listed_inner += a.inner.size();
    }
    // Each listed inner area is known by now to name the lister as its parent and to be listed
    // once, so the totals differ only if some child is unlisted. If areas 1 and 2 both have parent
    // 0 but area 0 lists only 1, that is 2 against 1.
    if (with_parent != listed_inner) return "bad mouse areas (an area is missing from its parent's inner areas)";
  }
  if (std::string p = too_many("warnings", o.warnings, MaxWarningsPerResponse); !p.empty()) return p;
  for (const std::string& w : o.warnings)
    if (w.size() > MaxWarningBytes)
      return "a warning of " + to_string(w.size()) + " bytes (at most " + to_string(MaxWarningBytes) + ")";
  return {};
}

}  // namespace contain
}  // namespace panel
