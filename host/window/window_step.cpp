#include "window_step.h"

namespace panel {

void step_panel(PanelSession& session, const FlightPace& pace, double dt_s) {
  if (!pace.paused) {
    session.step(dt_s * pace.time_scale, dt_s);
    return;
  }
  session.host().state().time_s += dt_s;
  session.view().hold(dt_s);
  session.view().update();
}

}  // namespace panel
