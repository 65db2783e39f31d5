// The inspector: a Dear ImGui window over the panel that shows and edits
// every registered aircraft variable, switches the failures the panel knows,
// logs the key events as they are sent, shows the radio-tuning selection, and
// holds the window's own controls (pause, time scale, lighting, outlines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/compose/panel_session.h"
#include "host/window/window_step.h"

namespace panel {

// What the window's keys and the inspector both change.
struct WindowControls {
  FlightPace pace;
  bool night = false;
  double flood = 0;        // the panel's flood light at night, 0 (off) to 1 (full)
  bool hotspots = false;   // outline every mouse area over the panel
  bool inspector = false;  // the inspector is open
  bool restart = false;    // the flight is to start again (set for one frame)
};

// The radio-tuning selection ids the radio panel highlights, with what each
// one picks out.
struct SelectionInfo {
  uint32_t id;
  const char* name;
};
const std::vector<SelectionInfo>& tuning_selections();

class Inspector {
 public:
  // Draws the inspector (when open) for this frame. `warnings` are the
  // host's messages so far.
  void draw(PanelSession& session, WindowControls& controls, const std::vector<std::string>& warnings);

 private:
  void draw_flight(PanelSession& session, WindowControls& controls, const std::vector<std::string>& warnings);
  void draw_failures(PanelSession& session);
  void draw_selection(PanelSession& session);
  void draw_variables(PanelSession& session);
  void draw_key_events(PanelSession& session);
  void draw_devices();  // inspector_devices.cpp

  char filter_[64] = {};
  size_t events_seen_ = 0;
  bool follow_events_ = true;
};

}  // namespace panel
