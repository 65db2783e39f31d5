// The serialised form of what a gauge hands back: every value survives a
// round trip bit for bit, and cut or damaged bytes are refused.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/contain/protocol.h"
#include "host/probe/probe.h"
#include "support.h"

namespace panel {
namespace {

// Doubles compared by their bits, so NaN payloads and -0 count too.
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Uses EXPECT rather than ASSERT, so one run reports every field that differs. A field added to
// the struct goes unchecked until it has a line here.
void expect_same(const ElementDisplay& a, const ElementDisplay& b) {
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.parent, b.parent);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.resource, b.resource);
  EXPECT_EQ(a.drawn, b.drawn);
  EXPECT_TRUE(same_bits(a.value, b.value)) << a.value << " " << b.value;
  EXPECT_TRUE(same_bits(a.angle_deg, b.angle_deg));
  EXPECT_EQ(a.state, b.state);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.highlight, b.highlight);
  EXPECT_TRUE(same_bits(a.x, b.x));
  EXPECT_TRUE(same_bits(a.y, b.y));
  EXPECT_EQ(a.offset_x, b.offset_x);
  EXPECT_EQ(a.offset_y, b.offset_y);
}

// Every field of a resolved mouse area, the box's doubles by their bits.
void expect_same(const ResolvedArea& a, const ResolvedArea& b) {
  EXPECT_EQ(a.entry, b.entry);
  EXPECT_EQ(a.parent, b.parent);
  EXPECT_EQ(a.child, b.child);
  EXPECT_TRUE(same_bits(a.x, b.x)) << a.x << " " << b.x;
  EXPECT_TRUE(same_bits(a.y, b.y)) << a.y << " " << b.y;
  EXPECT_TRUE(same_bits(a.width, b.width)) << a.width << " " << b.width;
  EXPECT_TRUE(same_bits(a.height, b.height)) << a.height << " " << b.height;
  EXPECT_EQ(a.cursor, b.cursor);
  EXPECT_EQ(a.help_id, b.help_id);
  EXPECT_EQ(a.mouse_flags, b.mouse_flags);
  EXPECT_EQ(a.key_event, b.key_event);
  // The function is compared as an address only; nothing here calls it.
  EXPECT_EQ(a.function, b.function);
  EXPECT_EQ(a.inner, b.inner);
}

// One row of the table. The name becomes the end of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct DisplayCase {
  const char* name;
  ElementDisplay display;
};

// A NaN with low bits of its own (0xABCDEF): a form that merely kept "not a number" would bring
// back a different pattern. Both constants stand above DisplayCases because its rows read them
// while they are being built.
const double QuietNaN = std::bit_cast<double>(uint64_t(0x7FF8000000ABCDEFull));
const double Inf = std::numeric_limits<double>::infinity();

// Every field set, one case per kind of value that could be lost on the way.
ElementDisplay display_of(frame::ElementKind kind, void (*fill)(ElementDisplay&)) {
  // Fields that neither these lines nor the fill function sets keep the struct's defaults. The
  // fill functions capture nothing, which lets them convert to a plain function pointer.
  ElementDisplay d;
  d.index = 2;
  d.parent = 1;
  d.kind = kind;
  fill(d);
  return d;
}

// RoundTripKeepsEveryOutput takes rows 1 (the needle at a fraction) and 6 (the string with
// highlights) by number, so new rows belong at the end.
const DisplayCase DisplayCases[] = {
    {"a_static_image", display_of(frame::ElementKind::StaticImage, [](ElementDisplay& d) { d.resource = 0x1000; })},
    {"a_needle_at_a_fraction", display_of(frame::ElementKind::Needle, [](ElementDisplay& d) {
       d.value = 812.0625;
       // Printed to six digits this would come back as 360, so rounding on the way shows.
       d.angle_deg = 359.9999999999;
     })},
    {"a_needle_showing_nan_with_a_payload",
     display_of(frame::ElementKind::Needle, [](ElementDisplay& d) { d.value = QuietNaN; })},
    {"a_needle_at_minus_zero_and_infinity", display_of(frame::ElementKind::Needle, [](ElementDisplay& d) {
       // -0.0 == 0.0 holds, so only the comparison by bits notices a lost sign.
       d.value = -0.0;
       d.angle_deg = -Inf;
     })},
    {"an_icon_without_state", display_of(frame::ElementKind::Icon, [](ElementDisplay& d) {
       d.drawn = false;
       d.value = -1;
       // No state at all, which must stay distinct from the state 0 of the next case.
       d.state.reset();
     })},
    {"an_icon_in_state_zero", display_of(frame::ElementKind::Icon, [](ElementDisplay& d) {
       d.value = 0.5;
       d.state = 0;
     })},
    {"a_string_with_highlights", display_of(frame::ElementKind::String, [](ElementDisplay& d) {
       d.text = "118.95";
       d.highlight = {{0, 2}, {4, 5}};
     })},
    {"a_string_with_every_byte",
     display_of(frame::ElementKind::String, [](ElementDisplay& d) { d.text = std::string("\x01\xFF\x7F a", 5); })},
    {"an_empty_string", display_of(frame::ElementKind::String, [](ElementDisplay& d) { d.text = ""; })},
    {"a_moving_image", display_of(frame::ElementKind::MovingImage, [](ElementDisplay& d) {
       // Near both ends of a double's range: as a float, x would become infinity and y would
       // become -0.
       d.x = 1e308;
       d.y = -4.9e-324;
       d.offset_x = -3;
       d.offset_y = 26;
     })},
};

class DisplayRoundTrip : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayRoundTrip, KeepsEveryValue) {
  // Two elements in a row: if the reader took too few or too many bytes for the first, the second,
  // whose index is 3 instead of 2, would come out wrong.
  std::vector<ElementDisplay> in{GetParam().display, GetParam().display};
  in[1].index += 1;
  std::string bytes;
  write_display(bytes, in);
  std::vector<ElementDisplay> out;
  ASSERT_TRUE(read_display(bytes, out));
  // Stops the test on a wrong count, since the loop below indexes both lists.
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) expect_same(in[i], out[i]);
}

TEST_P(DisplayRoundTrip, RefusesEveryCutShortForm) {
  std::string bytes;
  write_display(bytes, {GetParam().display});
  std::vector<ElementDisplay> out;
  // Starts at length 0: no bytes at all is refused too, not read as an empty list.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(read_display(std::string_view(bytes).substr(0, n), out)) << n;
  EXPECT_FALSE(read_display(bytes + "x", out)) << "trailing bytes";
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayRoundTrip, testing::ValuesIn(DisplayCases),
                         [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST(GaugeOutputs, RoundTripKeepsEveryOutput) {
  GaugeOutputs in;
  in.installed = true;
  in.display = {DisplayCases[1].display, DisplayCases[6].display};
  // Needs 48 bits, so a version cut to 32 would not match.
  in.display_version = 0xFFFFFFFFFFFFull;
  in.lookups = {61, 334, 0xFFFFFFFFu};
  in.key_events = {{65883, 1}, {1, 0xFFFFFFFFu}};
  // Differs from the largest id and value above, and would turn negative if carried as a signed
  // 32-bit number.
  in.key_events_dropped = 0xFFFFFFFEu;
  in.mouse_calls = {{3, -7}, {1, 0}};
  in.mouse_registered = true;
  // Every field of the box a different value, so that none can stand in for another.
  ResolvedArea parent{.entry = 1, .parent = -1, .child = false, .x = 3.25, .y = 7.5, .width = 120.5, .height = 80,
                      .cursor = frame::Cursor::Hand, .help_id = 0xAB0E, .mouse_flags = 0, .key_event = 0,
                      .function = nullptr, .inner = {1}};
  ResolvedArea child = parent;
  child.entry = 2;
  // A place in mouse_areas, as is the 1 in the parent's inner list; the entries 1 and 2 are a
  // separate numbering.
  child.parent = 0;
  child.child = true;
  child.mouse_flags = frame::MouseFlags::Repeat;
  child.key_event = 65883;
  // An address wider than 32 bits: cut short it would come back as 0x12345678. It points at no
  // real function and is only compared.
  child.function = reinterpret_cast<frame::MouseFunction>(uintptr_t(0x7F0012345678));
  child.inner = {};
  child.x = 10.125;
  child.y = 8.0625;
  child.width = 12;
  child.height = 9.75;
  in.mouse_areas = {parent, child};
  // The empty warning must still come back as an entry of its own.
  in.warnings = {"one", ""};
  std::string bytes;
  write_outputs(bytes, in);
  GaugeOutputs out;
  ASSERT_TRUE(read_outputs(bytes, out));
  EXPECT_EQ(out.installed, in.installed);
  ASSERT_EQ(out.display.size(), in.display.size());
  for (size_t i = 0; i < in.display.size(); ++i) expect_same(in.display[i], out.display[i]);
  EXPECT_EQ(out.display_version, in.display_version);
  EXPECT_EQ(out.lookups, in.lookups);
  EXPECT_EQ(out.key_events, in.key_events);
  EXPECT_EQ(out.key_events_dropped, in.key_events_dropped);
  EXPECT_EQ(out.mouse_calls, in.mouse_calls);
  EXPECT_EQ(out.mouse_registered, in.mouse_registered);
  ASSERT_EQ(out.mouse_areas.size(), 2u);
  for (size_t i = 0; i < 2; ++i) expect_same(in.mouse_areas[i], out.mouse_areas[i]);
  EXPECT_EQ(out.warnings, in.warnings);
  // Samples every seventh length, from 0 up. It comes last because it reads into the same `out`
  // that the checks above compare.
  for (size_t n = 0; n < bytes.size(); n += 7) EXPECT_FALSE(read_outputs(std::string_view(bytes).substr(0, n), out)) << n;
}

// Real displays, as three updates leave them, add combinations of fields that the table above does
// not list.
TEST(GaugeOutputs, EveryShippedGaugesDisplayRoundTrips) {
  for (const std::string& file : find_module_files(test::module_dir())) {
    ProbeOptions o{.module = file, .actions = {"update:3"}};
    ProbeSession session(o);
    session.run_all();
    std::string bytes;
    write_display(bytes, session.gauge().display());
    std::vector<ElementDisplay> out;
    ASSERT_TRUE(read_display(bytes, out)) << file;
    ASSERT_EQ(out.size(), session.gauge().display().size()) << file;
    // Compared with the session's live display, so the session must outlive the loop and must not
    // be updated after the bytes are written.
    for (size_t i = 0; i < out.size(); ++i) expect_same(session.gauge().display()[i], out[i]);
  }
}

}  // namespace
}  // namespace panel
