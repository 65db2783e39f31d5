// The protocol between the host and a contained gauge's worker process: the
// shared block they both map, the commands the host leaves there with their
// input (the host's state), and what the worker hands back (the outputs of
// the call). See contained_gauge.h for the design.
//
// The outputs have a lossless serialised form, byte for byte the same values
// after a round trip (numbers keep their bits, NaNs included), so a gauge
// evaluated in another process hands back exactly what it would have shown
// here. The worker runs a module's code, so what it hands back is untrusted:
// the host copies a response out of the block once and checks it against
// the element descriptions it took at load (check_outputs) before anything
// uses it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/aircraft/systems.h"
#include "host/evaluate/display.h"
#include "host/input/mouse.h"
#include "host/load/element_description.h"

namespace panel {

struct SentKeyEvent {
  uint32_t id = 0;
  uint32_t value = 0;
  bool operator==(const SentKeyEvent&) const = default;
};

struct MouseFunctionCall {
  int entry = 0;          // the area's 1-based entry in the module's list
  int32_t returned = 0;   // what the function returned
  bool operator==(const MouseFunctionCall&) const = default;
};

struct GaugeOutputs {
  bool installed = false;
  // Left out (false) when the display has not changed since it was last handed back.
  bool display_included = true;
  std::vector<ElementDisplay> display;
  uint64_t display_version = 0;
  std::vector<uint32_t> lookups;               // during the last update
  std::vector<SentKeyEvent> key_events;        // sent during this call, in order
  uint32_t key_events_dropped = 0;             // sent during this call beyond those handed back
  std::vector<MouseFunctionCall> mouse_calls;  // made during this call, in order
  bool mouse_registered = false;
  // Left out (false) when the areas have not changed since they were last handed back.
  bool mouse_areas_included = true;
  // The areas in the module's own address space: `function` is only ever
  // tested for null on the host's side, never called there.
  std::vector<ResolvedArea> mouse_areas;
  std::vector<std::string> warnings;           // said during this call
};

void write_display(std::string& out, const std::vector<ElementDisplay>& display);
void write_outputs(std::string& out, const GaugeOutputs& outputs);

// Reads what the writers wrote. Returns false (and leaves `out` partly
// filled) when the bytes are cut short or malformed.
bool read_display(std::string_view bytes, std::vector<ElementDisplay>& out);
bool read_outputs(std::string_view bytes, GaugeOutputs& out);

// Byte-level pieces of the serialised forms.
class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}
  template <typename T>
  void put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void put_string(std::string_view s) {
    put(uint32_t(s.size()));
    out_.append(s.data(), s.size());
  }

 private:
  std::string& out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  bool get(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (bytes_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool get_string(std::string& s) {
    uint32_t n = 0;
    if (!get(n) || bytes_.size() - at_ < n) return false;
    s.assign(bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  // A count of items at least `item_size` bytes each that the rest can hold.
  bool get_count(uint32_t& n, size_t item_size) { return get(n) && uint64_t(n) * item_size <= bytes_.size() - at_; }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

namespace contain {

enum class Command : uint32_t {
  Install = 1,
  Update,
  Generate,
  Draw,
  UpdateAndDraw,  // one frame of the panel: update, then draw
  Kill,
  Press,
  Hold,
  Release,
  Exit,
};

// The routine a command runs in the module, as the host names it when the
// gauge fails there.
const char* routine_name(Command command);

inline constexpr size_t InputCapacity = size_t(1) << 18;
inline constexpr size_t OutputCapacity = size_t(1) << 20;

// What one response may carry. The worker keeps to these (it hands back the
// first of what was sent and counts the rest); a response beyond them did
// not come from the worker's own code, and stops the gauge.
inline constexpr size_t MaxKeyEventsPerResponse = 1024;
inline constexpr size_t MaxLookupsPerResponse = 4096;
inline constexpr size_t MaxMouseCallsPerResponse = 1024;
inline constexpr size_t MaxWarningsPerResponse = 16;
inline constexpr size_t MaxWarningBytes = 512;
inline constexpr size_t MaxMouseAreas = 4096;
inline constexpr size_t MaxHighlightRanges = 256;  // per string, as many as a string may declare
// Moving-image offsets, in bitmap pixels: far beyond any bitmap, well inside
// what drawing takes. Mouse-area boxes, in gauge pixels: beyond what any box
// a module may declare scales to.
inline constexpr int MaxOffset = 1 << 16;
inline constexpr double MaxAreaCoordinate = 1e15;
// Of the key events a gauge sends in one call, the host performs at most
// this many; the rest are dropped and counted, and the gauge is told once.
inline constexpr size_t KeyEventsPerformedPerCall = 64;

// The first problem of a response read from a worker, checked against the
// descriptions of the gauge's elements taken at load: "" when there is none,
// else what was wrong, as in "a bad display (element 3: needle angle is
// NaN)". Nothing of a response is used before it passes.
std::string check_outputs(const GaugeOutputs& outputs, const std::vector<ElementDescription>& elements);

struct Channel {
  // Host-written: bumped once per command after the input is in place. The
  // worker sleeps on it (a futex word shared by both processes).
  std::atomic<uint32_t> request;
  // Worker-written: set to `request` once the command is done and its
  // outputs are in place; the host sleeps on it. Starts at ~0 and becomes 0
  // when the worker has opened its module and is ready.
  std::atomic<uint32_t> response;
  uint32_t command;      // host-written: a Command
  uint32_t input_size;   // host-written: bytes of `input` in use
  uint32_t output_size;  // worker-written: bytes of `output` in use; OutputTooLarge when they did not fit
  uint32_t reserved;
  char error[256];       // worker-written: why it could not start, NUL-terminated
  alignas(64) char input[InputCapacity];
  alignas(64) char output[OutputCapacity];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

inline constexpr uint32_t OutputTooLarge = 0xFFFFFFFFu;

// What a command carries to the worker: its arguments and the host's state
// (every variable, the active failures, the selection and the host time).
struct CommandInput {
  uint64_t parameter = 0;
  double x = 0, y = 0, now_s = 0;
};
void write_input(std::string& out, const CommandInput& input, const HostState& state);
// Fills `state` from the bytes (variables are set, never removed) and `input`.
bool read_input(std::string_view bytes, CommandInput& input, HostState& state);

// Futex waits and wakes on a word of the shared block. `wait` returns when
// the word no longer holds `expected`, when woken, or after `timeout_ns`
// (negative: no limit).
void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeout_ns);
void futex_wake(std::atomic<uint32_t>& word);

}  // namespace contain
}  // namespace panel
