// The window's edit mode: the layout arranged by hand over the running panel.
// `E` (or `panel run --edit`) turns it on and off; the flight goes on beneath.
// Every edit is made through LayoutEditing on the layout file's own text, and
// the running panel is rearranged after each (PanelView::rearrange), so what
// the window shows is what the file, loaded afresh, draws.
//
// In edit mode the pointer arranges instead of working the gauges: a press
// on an item selects it (Shift: adds or takes it out) and a drag moves the
// selection; a press on a selected item's corner resizes it; a press on the
// empty panel draws a band that selects what lies wholly inside. Snapping to
// the grid (G) and to other items' edges and centres shows its guide lines
// while dragging. The inspector's "Layout" window holds the typed values,
// the grid, the panel's size, the align and distribute buttons and the
// palette of modules not placed yet (dragged onto the panel to place one).
//
// The layout file is watched (with --watch): changed on the disk, it is read
// again and the panel rearranged; a file that is no layout is refused in one
// line and the panel kept as it was.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/compose/panel_session.h"
#include "host/panel/layout_editing.h"

struct ImDrawList;

namespace panel {

class EditMode {
 public:
  // `layout_path`: the file shown and edited (empty: none can be). With
  // `required` (--edit), a file that cannot be edited throws LayoutError;
  // otherwise the window runs on without the editor, which says why when
  // asked for. A file that does not exist yet is an empty panel, made on the
  // first save.
  EditMode(const std::string& layout_path, const std::string& module_dir, bool required, bool watch);
  ~EditMode();

  // The layout the panel starts with, when there is a document.
  std::optional<Layout> starting_layout() const;
  // The running panel the edits rearrange; set once it is made.
  void attach(PanelSession& session);

  bool available() const { return editing_ != nullptr; }
  bool active() const { return active_; }
  // On or off; off ends any drag. Says in one line why not when it cannot.
  void toggle();

  // The pointer, in panel pixels. press returns false when the press is not
  // the editor's (nothing to edit under it while not active).
  void press(double px, double py, bool shift);
  void move(double px, double py);
  void release(double px, double py);
  bool dragging_anything() const { return pointer_ != Pointer::Idle || palette_drag_.has_value(); }
  // A key while active: true when the editor took it.
  bool key(SDL_Keycode key, uint16_t modifiers);
  // The drag's latest position taken (once a frame, before the panel is drawn).
  void apply_pending();

  // Each frame: the file looked at (with --watch), the outlines drawn into
  // `list` through `to_window` (panel pixels to the list's coordinates), and
  // the editor's window and dialogs.
  struct ToWindow {
    double scale = 1, x = 0, y = 0;  // window units per panel pixel, the panel's origin in window units
  };
  void frame(ImDrawList* list, const ToWindow& to_window);

  // Asked to leave (the window closing, Escape): true when it may go now;
  // otherwise the question is shown and false returned. Once answered
  // "leave", leave_confirmed() is true.
  bool may_leave();
  bool leave_confirmed() const { return leave_confirmed_; }
  bool unsaved() const;

  // The inspector's fields and buttons by name, for the window's scripts:
  // "" when done, else the problem in one line.
  std::string set_field(const std::string& name, const std::string& value);
  std::string press_button(const std::string& name);
  // A module taken from the palette, as if its entry were pressed: the next
  // release over the panel places it there.
  std::string take_from_palette(const std::string& module);

  // While a script's step runs, what the editor refuses is not told on
  // stderr by the editor: the window tells it with the script's line.
  void set_scripted(bool on) { scripted_ = on; }

  // The names the scripts may use, for the help text.
  static std::vector<std::string> field_names();
  static std::vector<std::string> button_names();

 private:
  enum class Pointer { Idle, Pressed, Moving, Resizing, Band };

  void rearrange();
  void outcome(const EditResult& result);
  void tell(const std::string& message);
  void look_at_file();
  void draw_outlines(ImDrawList* list, const ToWindow& to) const;
  void draw_window();
  void draw_dialogs();
  void save();
  void save_as(const std::string& path);
  std::optional<ModuleProportions> proportions(std::string_view module);
  std::vector<std::string> found_modules();

  std::string layout_path_, module_dir_;
  bool watch_ = false;
  std::string unavailable_;  // why there is no editor
  std::unique_ptr<LayoutEditing> editing_;
  PanelSession* session_ = nullptr;
  bool active_ = false;
  Snapping snapping_;
  std::vector<Guide> guides_;
  std::string message_;     // the last refusal or notice, shown in the editor's window
  bool message_is_problem_ = false;
  bool scripted_ = false;

  Pointer pointer_ = Pointer::Idle;
  double press_x_ = 0, press_y_ = 0, pointer_x_ = -1, pointer_y_ = -1;
  bool pointer_known_ = false;
  bool drag_due_ = false;  // the pointer moved in a drag since the drag was last taken
  ItemRef resizing_{};
  Corner corner_ = Corner::BottomRight;
  double handle_reach_ = 6;  // a corner handle's reach, panel pixels
  std::optional<std::string> palette_drag_;

  // The editor's window folded by a script (its title bar folds it too).
  enum class Fold { AsItIs, Folded, Open } fold_ = Fold::AsItIs;
  bool folded_ = false;
  bool asking_to_leave_ = false, leave_confirmed_ = false;
  bool asking_name_ = false;
  char save_as_name_[512] = {};
  char label_text_[256] = {};

  std::map<std::string, ModuleProportions, std::less<>> proportions_;
  std::set<std::string, std::less<>> unknown_;  // modules not found or refused: sized by the defaults
  std::vector<std::string> found_;
  bool found_read_ = false;

  // The file as last seen (with --watch): its change time and size.
  int64_t seen_mtime_ns_ = 0;
  int64_t seen_size_ = -1;
  uint64_t next_look_ms_ = 0;
};

}  // namespace panel
