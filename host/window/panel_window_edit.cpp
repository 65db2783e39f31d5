// The layout editor's part of the panel window: which events go to the
// editor, the script's steps for it, its overlays, and the question asked
// before leaving with unsaved edits.
#include <imgui.h>

#include <cstdio>
#include <filesystem>

#include "host/compose/panel_design.h"
#include "host/load/regular_file.h"
#include "host/window/panel_window.h"

namespace panel {

std::unique_ptr<EditMode> make_edit_mode(const WindowOptions& o) {
  std::string path = !o.edit_path.empty() ? o.edit_path : o.layout_path;
  if (path.empty()) {
    // The shipped layout is edited in place when it is the one shown.
    std::error_code ec;
    if (o.edit || std::filesystem::exists(default_layout_path(), ec)) path = default_layout_path();
  }
  return std::make_unique<EditMode>(path, o.module_dir, o.edit, o.watch);
}

bool PanelWindow::edit_event(const SDL_Event& e) {
  // The pointer as a panel point, wherever it is (a drag may leave the panel).
  auto panel_point = [this](double wx, double wy, double& px, double& py) {
    double fx = 0, fy = 0;
    box_.window_to_frame(wx, wy, pixels_per_unit_, fx, fy);
    px = fx / box_.scale;
    py = fy / box_.scale;
  };
  double px = 0, py = 0;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (!edit_->active() && !edit_->dragging_anything()) return false;
      pointer_inside_ = true;
      pointer_x_ = e.motion.x;
      pointer_y_ = e.motion.y;
      panel_point(pointer_x_, pointer_y_, px, py);
      edit_->move(px, py);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (!edit_->active() || e.button.button != SDL_BUTTON_LEFT) return false;
      pointer_inside_ = true;
      pointer_x_ = e.button.x;
      pointer_y_ = e.button.y;
      // Clicks work the gauges only outside edit mode; a click on the inspector is the inspector's.
      if (imgui_has_pointer() && !edit_->dragging_anything()) return true;
      panel_point(pointer_x_, pointer_y_, px, py);
      edit_->press(px, py, (SDL_GetModState() & KMOD_SHIFT) != 0);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      if (!edit_->dragging_anything()) return edit_->active() && !pressed_on_panel_;
      pointer_x_ = e.button.x;
      pointer_y_ = e.button.y;
      panel_point(pointer_x_, pointer_y_, px, py);
      edit_->release(px, py);
      return true;
    case SDL_KEYDOWN:
      // Keys typed into the inspector's fields are the inspector's.
      if (!edit_->active() || ImGui::GetIO().WantCaptureKeyboard) return false;
      // Arrows repeat while held; other keys act once.
      if (e.key.repeat && e.key.keysym.sym != SDLK_LEFT && e.key.keysym.sym != SDLK_RIGHT && e.key.keysym.sym != SDLK_UP &&
          e.key.keysym.sym != SDLK_DOWN)
        return false;
      return edit_->key(e.key.keysym.sym, e.key.keysym.mod);
    default: return false;
  }
}

void PanelWindow::edit_step(const ScriptStep& s) {
  std::string problem;
  edit_->set_scripted(true);
  switch (s.kind) {
    case ScriptStep::Kind::Field: problem = edit_->set_field(s.name, s.value); break;
    case ScriptStep::Kind::Button: problem = edit_->press_button(s.name); break;
    case ScriptStep::Kind::Palette: problem = edit_->take_from_palette(s.name); break;
    default: break;
  }
  edit_->set_scripted(false);
  // What the editor refused is told with the script's line, once.
  if (!problem.empty()) std::fprintf(stderr, "panel: script line %d: %s\n", s.line, one_line(problem).c_str());
  settle_frames_ = 3;
  if (!*present_reason_) present_reason_ = "input";
}

void PanelWindow::draw_editor() {
  double ox = 0, oy = 0;
  box_.panel_to_window(0, 0, pixels_per_unit_, ox, oy);
  edit_->frame(ImGui::GetBackgroundDrawList(), {box_.scale / pixels_per_unit_, ox, oy});
  if (edit_->leave_confirmed()) quit_ = true;
}

bool PanelWindow::may_quit() { return forced_quit_ || edit_->may_leave(); }

}  // namespace panel
