// One update of the panel as the window runs it. Pausing stops the flight
// (the scenario and the aircraft), not the panel: the panel's own time runs
// on in real seconds, so needles still settle on values set by hand in the
// inspector and a held knob still repeats.
#pragma once

#include "host/compose/panel_session.h"

namespace panel {

struct FlightPace {
  bool paused = false;
  double time_scale = 1.0;  // host seconds per real second while the flight runs
};

// Moves the panel on by one update of `dt_s` real seconds.
void step_panel(PanelSession& session, const FlightPace& pace, double dt_s);

}  // namespace panel
