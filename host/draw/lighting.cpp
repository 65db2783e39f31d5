#include "lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace panel {

namespace {

// With the flood light off: the panel's paint round the gauges under a
// nearly black veil, and the gauges' unlit parts at a sixth of their colour.
constexpr double NightVeil = 0.82;
constexpr double NightVeilBlue = 0.02;
constexpr std::array<double, 3> NightUnlit = {0.16, 0.16, 0.19};
// The panel lights' warm white on luminous parts.
constexpr std::array<double, 3> NightLuminous = {0.96, 0.88, 0.74};
// With the flood light full: the paint and unlit parts at this share of
// their day brightness, in the flood light's warm colour.
constexpr double FloodFullBrightness = 0.72;
constexpr std::array<double, 3> FloodColour = {1.0, 0.93, 0.80};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

Lighting Lighting::at(bool night, double flood) {
  if (!night) return Day;
  return {true, std::isnan(flood) ? 0.0 : std::clamp(flood, 0.0, 1.0)};
}

double step_flood(double level, int direction) {
  if (std::isnan(level)) level = 0;
  const double steps = level / FloodStep;
  // A hair of tolerance, so that a level set as 0.3 counts as on its step.
  const double next = direction > 0 ? std::floor(steps + 1e-6) + 1 : std::ceil(steps - 1e-6) - 1;
  return std::clamp(next * FloodStep, 0.0, 1.0);
}

std::string flood_text(double level) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", level);
  return text;
}

std::array<double, 3> unlit_factors(const Lighting& lighting) {
  if (!lighting.night) return {1, 1, 1};
  std::array<double, 3> f{};
  for (size_t i = 0; i < 3; ++i) f[i] = lerp(NightUnlit[i], FloodFullBrightness * FloodColour[i], lighting.flood);
  return f;
}

std::array<double, 3> luminous_factors(const Lighting& lighting) {
  if (!lighting.night) return {1, 1, 1};
  return NightLuminous;
}

void darken_for_night(cairo_t* cr, const Lighting& lighting) {
  if (!lighting.night) return;
  cairo_save(cr);
  if (lighting.flood > 0) {
    // The flood light's colour, then a veil that thins as the light rises.
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, lerp(1, FloodColour[0], lighting.flood), lerp(1, FloodColour[1], lighting.flood),
                         lerp(1, FloodColour[2], lighting.flood));
    cairo_paint(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgba(cr, 0.0, 0.0, NightVeilBlue, lerp(NightVeil, 1 - FloodFullBrightness, lighting.flood));
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace panel
