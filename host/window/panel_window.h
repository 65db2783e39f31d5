// The panel window itself: one SDL window and renderer, the running panel,
// the inspector, and the loop that ties input, updates and presenting
// together. Updates run on the window's fixed clock; between them the loop
// sleeps until an event or the next update. A frame is presented only when
// something on screen changed: a redrawn gauge, the inspector, a tooltip or a
// toast, input, an expose or a resize.
#pragma once

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/compose/panel_session.h"
#include "host/window/cursors.h"
#include "host/window/edit_mode.h"
#include "host/window/fixed_step_clock.h"
#include "host/window/hover_timer.h"
#include "host/window/input_script.h"
#include "host/window/inspector.h"
#include "host/window/key_bindings.h"
#include "host/window/letterbox.h"
#include "host/window/presented_frame.h"
#include "host/window/presenter.h"
#include "host/window/window.h"

namespace panel::serve {
class ServedPanel;
}

namespace panel {

// The window cannot be opened or drawn into.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The layout editor the window's options ask for (panel_window_edit.cpp).
std::unique_ptr<EditMode> make_edit_mode(const WindowOptions& options);

class PanelWindow {
 public:
  // Loads the panel and opens the window. Throws LayoutError or
  // ScenarioError for a broken file, WindowError when there is no display.
  PanelWindow(const WindowOptions& options, std::vector<ScriptStep> script);
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  // Runs until the window is closed; the exit status.
  int run();

 private:
  void open_window(const WindowOptions& options);
  void handle_event(const SDL_Event& e);
  void perform(WindowAction action);
  void dispatch_script(double until_s);
  void move_pointer_to_panel_point(double px, double py);
  void fit_to_window();
  bool pointer_on_frame(double& fx, double& fy) const;
  bool imgui_has_pointer() const;
  void apply_controls();
  void update_pointer();
  void draw_overlays();
  void init_overlay_renderer();
  OverlayPass build_overlays();
  void present_if_changed();
  void take_panel_picture();
  void log_frame(const char* reason);
  void update_title();
  bool fullscreen() const;
  // The layout editor's part of the window (panel_window_edit.cpp).
  bool edit_event(const SDL_Event& e);  // true: the editor took the event
  void edit_step(const ScriptStep& step);
  void draw_editor();
  bool may_quit();

  // The session's listener writes here until the session's last gauge is
  // gone (a kill routine that fails as the window closes is still told), so
  // the warnings are declared before the session: members go in reverse.
  std::vector<std::string> warnings_;
  std::unique_ptr<EditMode> edit_;  // made before the session, whose first layout it reads
  std::unique_ptr<PanelSession> session_;
  std::unique_ptr<serve::ServedPanel> served_;  // browsers' views of the session (--serve)
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  bool imgui_ready_ = false;
  bool overlay_renderer_ready_ = false;  // the inspector's drawing is set up on the presenter's overlay renderer
  PresentedFrame presented_;
  std::unique_ptr<Cursors> cursors_;
  Inspector inspector_;
  HoverTimer hover_;
  FixedStepClock clock_{1.0 / UpdatesPerSecond, 4};
  WindowControls controls_;
  Letterbox box_;
  double pixels_per_unit_ = 1;  // device pixels per window unit

  // The pointer, in window units.
  bool pointer_inside_ = false;
  double pointer_x_ = 0, pointer_y_ = 0;
  bool pressed_on_panel_ = false;

  std::vector<ScriptStep> script_;
  size_t next_step_ = 0;
  std::vector<std::string> pictures_due_;  // window frames to write at the end of this frame
  bool panel_picture_due_ = false;         // the user's screenshot key
  bool quit_ = false;
  bool forced_quit_ = false;  // a script's quit: closes without asking about unsaved edits
  int status_ = 0;

  // Frames to build after input, so that the inspector sees it through (its
  // widgets answer a press one frame and its release the next).
  int settle_frames_ = 0;
  bool whole_due_ = false;       // the whole window is presented next (expose, resize)
  uint64_t overlay_hash_ = 0;    // what the overlays drew in the last presented frame
  FILE* frame_log_ = nullptr;    // one line per presented frame, for tests
  uint64_t run_started_ticks_ = 0;  // the performance counter when run() began, for the frame log
  const char* present_reason_ = "";

  std::string toast_;
  uint64_t toast_until_ms_ = 0;
  std::string title_;
};

}  // namespace panel
