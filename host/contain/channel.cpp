/*
 * Flattens a command's arguments and the host's state into bytes and rebuilds them, and sleeps or
 * wakes on a shared 32-bit word. The bytes carry no field names, so write_input and read_input
 * must keep the same order and widths.
 */
#include "channel.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

#include "host/evaluate/gauge_outputs.h"

namespace panel::contain {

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
  // Holds the count's place until the walk is done; kept as an offset because appending may move
  // the string's buffer.
  w.put(uint32_t(0));
  uint32_t count = 0;
  state.variables.for_each([&](uint32_t token, VarType type, double value) {
    w.put(token);
    w.put(uint8_t(type));
    w.put(value);
    ++count;
  });
  std::memcpy(out.data() + count_at, &count, sizeof count);
}

// On false the state may be half filled, since failures are cleared and variables set while
// reading, with no rollback.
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
  // One variable takes 13 bytes: token 4, type 1, value 8.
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
  // Leftover bytes fail the read too.
  return r.at_end();
}

void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeout_ns) {
  timespec ts{}, *timeout = nullptr;
  if (timeout_ns >= 0) {
    // 1500000000 ns becomes 1 s and 500000000 ns.
    ts.tv_sec = time_t(timeout_ns / 1000000000);
    ts.tv_nsec = long(timeout_ns % 1000000000);
    timeout = &ts;
  }
  // The kernel checks the word and sleeps in one step, so a change just before is not missed. The
  // result is dropped and a signal can also end the wait, so callers must reread the word.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected, timeout, nullptr, 0);
}

void futex_wake(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

}  // namespace panel::contain
