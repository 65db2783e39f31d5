/*
 * Turns a gauge's display list, or all its outputs, into bytes and back. The bytes carry no field
 * names or tags, so each reader must take the fields in exactly the order and widths its writer
 * used; a change to one side needs the same change on the other. Lists are written as a count
 * followed by their items, and flags as one byte. Readers fill the caller's object as they go and
 * return false at the first field that fails, so after a failure the object may be partly
 * overwritten.
 */
#include "gauge_outputs.h"

namespace panel {

namespace {

// Plain ints and the enum are cast to int32_t so that their width in the bytes is fixed.
void put_display(ByteWriter& w, const ElementDisplay& d) {
  w.put(int32_t(d.index));
  w.put(int32_t(d.parent));
  w.put(int32_t(d.kind));
  w.put(d.resource);
  w.put(uint8_t(d.drawn));
  w.put(d.value);
  w.put(d.angle_deg);
  // The state takes a flag and a number, and the number is written as 0 when there is none, so the
  // fields after it stand in the same order either way.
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

// Reads into locals of the written widths and converts afterwards. On success every field of `d`
// has been set, so an element reused from an earlier read keeps nothing old.
bool get_display(ByteReader& r, ElementDisplay& d) {
  int32_t index, parent, kind, state, offset_x, offset_y;
  uint8_t drawn, has_state;
  uint32_t ranges;
  if (!r.get(index) || !r.get(parent) || !r.get(kind) || !r.get(d.resource) || !r.get(drawn) || !r.get(d.value) ||
      !r.get(d.angle_deg) || !r.get(has_state) || !r.get(state) || !r.get_string(d.text) || !r.get_count(ranges, 8))
    return false;
  d.index = index;
  d.parent = parent;
  d.kind = frame::ElementKind(kind);
  d.drawn = drawn != 0;
  if (has_state) d.state = state;
  else d.state.reset();
  // The count was read with 8, the bytes one range takes as two int32_t values.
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

// Resizes the caller's vector to the count read, then overwrites its elements in place.
bool get_displays(ByteReader& r, std::vector<ElementDisplay>& display) {
  uint32_t n;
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
  // The function pointer travels as a 64-bit number, the same width whatever the pointer size. It
  // is an address in the process that wrote it: elsewhere it can tell whether an area has a
  // function, but must not be called.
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

// Also requires that the bytes end where the list does; with anything left over the result is
// false, although `out` has been filled.
bool read_display(std::string_view bytes, std::vector<ElementDisplay>& out) {
  ByteReader r(bytes);
  return get_displays(r, out) && r.at_end();
}

// The display and the mouse areas are optional: a flag is always written, and the list, count
// included, only when the flag is set.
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
  // When the display was left out, o.display keeps what the caller had in it, so reading into the
  // same object again retains the earlier display. The mouse areas below behave the same way.
  if (o.display_included && !get_displays(r, o.display)) return false;
  // The version is present even when the display is not. From here on `n` is reused for the count
  // of each list in turn, so each resize must come before the next count is read.
  if (!r.get(o.display_version) || !r.get_count(n, 4)) return false;
  o.lookups.resize(n);
  for (uint32_t& t : o.lookups)
    if (!r.get(t)) return false;
  if (!r.get_count(n, 8)) return false;
  o.key_events.resize(n);
  for (SentKeyEvent& k : o.key_events)
    if (!r.get(k.id) || !r.get(k.value)) return false;
  if (!r.get_count(n, 8)) return false;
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
  if (!r.get_count(n, 4)) return false;
  o.warnings.resize(n);
  for (std::string& s : o.warnings)
    if (!r.get_string(s)) return false;
  // Bytes left after the last warning make the whole read fail, which catches a writer that put
  // more fields than are read here.
  return r.at_end();
}

}  // namespace panel
