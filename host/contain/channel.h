// The block of shared memory between the host and one gauge's worker
// process, and what travels through it. See contained_gauge.h for the design.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/aircraft/systems.h"

namespace panel::contain {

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

}  // namespace panel::contain
