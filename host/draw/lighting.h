// How the panel is lit, and the one place that turns that into colours.
//
// By day every part shows its own colours. At night the panel's paint and
// every part not marked luminous fall dark; luminous parts take the panel
// lights' warm white and keep that brightness whatever else is lit; bright
// parts keep their full colour. The panel's flood light, from 0 (off, the
// night as the plain night lighting shows it) to 1 (full), lights the panel's
// paint and its unlit parts back towards their day colours in a warm light.
// The backdrop round the gauges and the unlit parts of the gauges take the
// flood light alike, from the same constants below.
#pragma once

#include <cairo.h>

#include <array>
#include <string>

namespace panel {

struct Lighting {
  bool night = false;
  double flood = 0;  // at night: the flood light's level, 0 (off) to 1 (full); by day 0

  static const Lighting Day;
  static const Lighting Night;  // with the flood light off

  // Night with the flood light at `flood` (held to 0..1; NaN is off), or day.
  static Lighting at(bool night, double flood);

  bool operator==(const Lighting&) const = default;
};

inline const Lighting Lighting::Day{};
inline const Lighting Lighting::Night{true, 0};

// The flood light's levels the window's keys step through: off, then tenths up to full.
inline constexpr double FloodStep = 0.1;
// One step up (+1) or down (-1) from `level`, held to 0..1; a level between
// steps goes to the nearest step in that direction.
double step_flood(double level, int direction);
// A level as the command line writes it: "0.5", "nan".
std::string flood_text(double level);

// What each colour channel of a part is multiplied by. Unlit: every part not
// marked luminous or bright; luminous: the parts the panel lights light.
std::array<double, 3> unlit_factors(const Lighting& lighting);
std::array<double, 3> luminous_factors(const Lighting& lighting);

// Darkens the opaque paint under the current clip as the panel's own paint
// falls dark at night, lit back by the flood light; what lies around the
// gauges takes it too. Nothing by day.
void darken_for_night(cairo_t* cr, const Lighting& lighting = Lighting::Night);

}  // namespace panel
