#include "window_step.h"

namespace panel {

void step_panel(PanelSession& session, const FlightPace& pace, double dt_s) {
  if (!pace.paused) {
    session.step(dt_s * pace.time_scale, dt_s);
    return;
  }
  // A replaced module is reloaded while the flight is paused too.
  session.reload_replaced_modules();
  session.host().state().time_s += dt_s;
  session.host().systems().hold(session.host().state(), dt_s);
  session.view().hold(dt_s);
  session.view().update();
}

}  // namespace panel
