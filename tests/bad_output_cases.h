// The test modules whose workers hand back what no worker of the host's own
// would (tests/modules/bad_outputs.cpp), and what the host says of each: one
// table for the headless tests and the window's.
#pragma once

#include <ostream>

namespace panel::test {

struct ForgedOutput {
  const char* fault;    // the module is bad_output_FAULT
  const char* problem;  // what the host's line says after "bad_output_FAULT: update "
};

inline constexpr ForgedOutput ForgedOutputs[] = {
    {"nan_angle", "handed back a bad display (element 2: needle angle is NaN)"},
    {"huge_angle", "handed back a bad display (element 2: needle angle is 1e+300 degrees, outside [0, 360))"},
    {"short_display", "handed back a bad display (3 elements, described with 4)"},
    {"wrong_kind", "handed back a bad display (element 3: it is handed back as a needle, described as an icon)"},
    {"wrong_state", "handed back a bad display (element 3: icon state 1000000000 of 3 states)"},
    {"text_flood", "handed back a bad display (element 4: a text of 400000 characters, longer than its 8)"},
    {"highlight_flood", "handed back a bad display (element 4: 60000 highlight ranges, at most 256)"},
    {"self_inner", "handed back bad mouse areas (area 0: it is its own inner area)"},
    {"self_parent", "handed back bad mouse areas (area 1: it is its own parent)"},
    {"inner_out_of_range", "handed back bad mouse areas (area 0: inner area 1000000 of 2 areas)"},
    {"nan_box", "handed back bad mouse areas (area 1: its box holds NaN)"},
    {"warning_flood", "handed back too many warnings (10000, at most 16)"},
    {"key_event_flood", "handed back too many key events (100000, at most 1024)"},
    {"size_lie", "handed back more than its worker's channel holds"},
    {"garbage", "handed back outputs the host cannot read"},
};
inline void PrintTo(const ForgedOutput& f, std::ostream* os) { *os << f.fault; }

// What the host says of the module that floods the key events (it is not
// stopped: the host performs 64 of them a call).
inline constexpr const char* KeyFloodLine =
    "bad_output_key_flood: update sent 100000 key events; the host performs at most 64 per call and drops the rest (counted)";

// What the host says of the gauge whose drawing puts Cairo into its error
// state (tests/modules/draw_fault.cpp, drawn at four device pixels a pixel).
inline constexpr const char* DrawFaultCause =
    "drawing failed (Cairo: invalid value (typically too big) for the size of the input (surface, pattern, etc.))";

}  // namespace panel::test
