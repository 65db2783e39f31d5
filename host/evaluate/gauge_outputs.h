// What a gauge hands back after one of its routines ran: the display state
// of every element and the other outputs of the call (key events sent,
// variables looked up, the mouse areas as resolved, the mouse functions
// called, what the host was told). It has a lossless serialised form, byte
// for byte the same values after a round trip (numbers keep their bits,
// NaNs included), so a gauge evaluated in another process hands back
// exactly what it would have shown here.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "host/evaluate/display.h"
#include "host/input/mouse.h"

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

// Byte-level pieces shared by the worker's channel.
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

}  // namespace panel
