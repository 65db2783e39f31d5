/*
 * Lets the user change a panel's layout while the panel runs. Mouse, keys, named fields and named
 * buttons all end in calls on one LayoutEditing object, and outcome() then shows the refusal or
 * hands the new layout to the running view through rearrange(). A press chooses what the pointer
 * does, motions only record where it is, and frame() applies the pending drag once before drawing.
 * The layout file is watched too: its last seen time and size tell a change made elsewhere from
 * the editor's own saves. Without a usable layout, editing_ stays null and unavailable_ holds the
 * reason, so the methods test editing_ before using it.
 */
#include "edit_mode.h"

#include <cairo.h>
#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/compose/panel_design.h"
#include "host/contain/described_module.h"
#include "host/load/module_file.h"
#include "host/load/output_file.h"
#include "host/load/regular_file.h"

namespace panel {

namespace {

// How often the watched layout file is looked at.
constexpr uint64_t LookEvery_ms = 250;
// A new plate's size, panel pixels.
constexpr double NewPlateWidth = 120, NewPlateHeight = 60;
// A corner handle's reach, in window units.
constexpr double HandleReach = 6;

// The whole text must be one finite number: "12.5" passes, while "", " 12", "+12", "12px" and
// "inf" fail. On "12px" out is already 12 although the result is false, so out counts only after
// true.
bool parse_number(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// The width of a label's text as the panel paints it (host/compose/panel_design.cpp).
double painted_label_width(std::string_view text, double size) {
  // Measuring needs a context but no pixels, so one 1x1 surface is made on the first call and kept
  // for the life of the process.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // A label size of 18 asks for a font size of 25 (18 / 0.72). Face, weight and this factor have
  // to stay equal to those of the panel's painting, or the measured width no longer fits the
  // painted text.
  cairo_set_font_size(cr, size / 0.72);
  cairo_text_extents_t e;
  // cairo needs a text that ends in a zero byte, which a string_view does not promise.
  const std::string t(text);
  cairo_text_extents(cr, t.c_str(), &e);
  cairo_destroy(cr);
  // The advance, unlike the width of the ink, also counts blanks at the ends of the text.
  return e.x_advance;
}

// Gives the pair by which a changed file is recognised. On failure both outputs stay as they were,
// so the caller's remembered values survive.
bool file_state(const std::string& path, int64_t& mtime_ns, int64_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  size = int64_t(st.st_size);
  return true;
}

struct Named {
  const char* name;
  const char* help;
};

// set_field() takes a name only if it stands here, then branches on it. Its last branch, for size,
// has no name test, so a field added here without a branch of its own would be treated as a size.
constexpr Named Fields[] = {
    {"x", "the selected item's left edge (a label's anchor)"},
    {"y", "the selected item's top edge"},
    {"width", "the selected gauge's or plate's width"},
    {"height", "the selected gauge's (\"auto\": its module's proportions) or plate's height"},
    {"module", "the selected gauge's module"},
    {"text", "the selected label's text"},
    {"size", "the selected label's letter height"},
    {"grid", "the grid's size in panel pixels"},
    {"panel-width", "the panel's width"},
    {"panel-height", "the panel's height"},
    {"label-text", "the text of labels added next"},
    {"save-as", "saves the layout under this name, which it keeps"},
};

// This table only lists and describes the buttons; press_button() compares the names itself, so a
// new button needs an entry here and a branch there.
constexpr Named Buttons[] = {
    {"edit", "edit mode on or off (E)"},
    {"fold", "the editor's window folded to its title bar or opened again"},
    {"save", "save in place (Ctrl+S)"},
    {"undo", "Ctrl+Z"},
    {"redo", "Ctrl+Shift+Z"},
    {"delete", "removes the selection (Delete)"},
    {"select-all", "Ctrl+A"},
    {"align-left", "Alt+Left"},
    {"align-centre-x", "Alt+C"},
    {"align-right", "Alt+Right"},
    {"align-top", "Alt+Up"},
    {"align-centre-y", "Alt+M"},
    {"align-bottom", "Alt+Down"},
    {"distribute-horizontally", "Alt+H"},
    {"distribute-vertically", "Alt+V"},
    {"add-label", "a label at the pointer (L)"},
    {"add-plate", "a plate at the pointer (P)"},
    {"snap-grid", "grid snapping on or off (G)"},
    {"snap-items", "snapping to other items on or off"},
    {"save-and-leave", "in the question asked before leaving"},
    {"leave", "leave without saving, in the question"},
    {"stay", "stay, in the question"},
};

}  // namespace

std::vector<std::string> EditMode::field_names() {
  std::vector<std::string> names;
  for (const Named& f : Fields) names.push_back(f.name);
  return names;
}

std::vector<std::string> EditMode::button_names() {
  std::vector<std::string> names;
  for (const Named& b : Buttons) names.push_back(b.name);
  return names;
}

// With `required`, a layout that cannot be opened throws to the caller and edit mode starts
// switched on. Without it the constructor succeeds regardless of a LayoutError, keeps the reason
// in unavailable_, and edit mode starts off.
EditMode::EditMode(const std::string& layout_path, const std::string& module_dir, bool required, bool watch)
    : layout_path_(layout_path), module_dir_(module_dir.empty() ? default_module_dir() : module_dir), watch_(watch) {
  std::snprintf(label_text_, sizeof label_text_, "%s", "LABEL");
  if (layout_path_.empty()) {
    unavailable_ = "the panel has no layout file to edit (give one: --edit FILE)";
    return;
  }
  // Only --edit makes a file that is not there yet: otherwise the panel's
  // loading says that it is missing.
  std::error_code ec;
  if (!required && !std::filesystem::exists(layout_path_, ec)) {
    unavailable_ = layout_path_ + ": no such file";
    return;
  }
  EditMeasures measures;
  // This callback keeps the pointer to this object, which therefore must stay at its address while
  // editing_ may measure. It can be called before attach(), when no session is there to ask.
  measures.module = [this](std::string_view module) { return proportions(module); };
  measures.label_width = [](std::string_view text, double size) { return painted_label_width(text, size); };
  try {
    editing_ = std::make_unique<LayoutEditing>(LayoutDocument::open(layout_path_), std::move(measures));
  } catch (const LayoutError& e) {
    if (required) throw;
    unavailable_ = one_line(e.what());
    return;
  }
  // Remembers the file as it was read, so that the first look_at_file() does not take it for
  // changed.
  file_state(layout_path_, seen_mtime_ns_, seen_size_);
  active_ = required;
}

EditMode::~EditMode() = default;

std::optional<Layout> EditMode::starting_layout() const {
  if (!editing_) return std::nullopt;
  return editing_->layout();
}

// Only the address is kept, so the session must live as long as this object uses it. Until this
// call rearrange() does nothing and proportions() relies on the module files.
void EditMode::attach(PanelSession& session) { session_ = &session; }

// Asks the cheapest and most current source first: a gauge already running, then the remembered
// answers, and only then the module's file. A running gauge also refreshes the remembered answer,
// and it is found even if the name was once noted as unknown.
std::optional<ModuleProportions> EditMode::proportions(std::string_view module) {
  if (session_)
    for (const auto& p : session_->view().gauges())
      if (p->module && p->placement.module == module) {
        const frame::Size bg = p->module->background_size();
        ModuleProportions m{double(p->module->default_width_mm()), bg.width, bg.height};
        proportions_[std::string(module)] = m;
        return m;
      }
  if (auto it = proportions_.find(module); it != proportions_.end()) return it->second;
  if (unknown_.count(module)) return std::nullopt;
  const std::string path = resolve_module(std::string(module), module_dir_);
  if (!regular_file_problem(path).empty()) {
    // Remembering the failure keeps a missing module from being looked for on the disk at every
    // measurement.
    unknown_.insert(std::string(module));
    return std::nullopt;
  }
  try {
    // The module is opened just to read its measures and is let go at the end of this block; only
    // the three numbers are kept.
    const std::unique_ptr<DescribedModule> m = open_described_module(path);
    const frame::Size bg = m->background_size();
    const ModuleProportions p{double(m->default_width_mm()), bg.width, bg.height};
    proportions_[std::string(module)] = p;
    return p;
  } catch (const ModuleError&) {
    unknown_.insert(std::string(module));
    return std::nullopt;
  }
}

// The directory is read at the first call and the list reused. A flag marks that, not the list's
// being non-empty, so a directory without modules is not read again either. The names are bare:
// "dir/clock.so" gives "clock".
std::vector<std::string> EditMode::found_modules() {
  if (!found_read_) {
    for (const std::string& file : find_module_files(module_dir_)) found_.push_back(std::filesystem::path(file).stem().string());
    found_read_ = true;
  }
  return found_;
}

bool EditMode::unsaved() const {
  if (!editing_) return false;
  // A file not made yet counts as unsaved once something was put on it.
  std::error_code ec;
  const bool exists = std::filesystem::exists(editing_->document().path(), ec);
  // While the file does not exist, can_undo() has to hold as well, so opening a new layout and
  // leaving at once asks no question.
  return editing_->modified() && (exists || editing_->can_undo());
}

// Besides showing the message, this sets message_is_problem_, by which set_field() and
// press_button() learn that a save failed. A scripted run gets no line on stderr.
void EditMode::tell(const std::string& message) {
  if (!scripted_) std::fprintf(stderr, "panel: %s\n", one_line(message).c_str());
  message_ = message;
  message_is_problem_ = true;
}

void EditMode::rearrange() {
  if (!session_ || !editing_) return;
  try {
    // If the layout makes no valid design, design_from_layout() throws before the view is touched,
    // and the panel keeps its arrangement.
    session_->view().rearrange(design_from_layout(editing_->layout()));
  } catch (const LayoutError& e) {
    tell(editing_->document().path() + ": " + e.what());
  }
}

// Every edit that yields an EditResult comes through here. The guides are replaced even on a
// refusal, so none from an earlier step linger; the panel is rearranged only when the edit was
// made.
void EditMode::outcome(const EditResult& result) {
  guides_ = result.guides;
  if (!result.made()) {
    tell(result.refused);
    return;
  }
  message_.clear();
  rearrange();
}

void EditMode::toggle() {
  if (!editing_) {
    tell("cannot edit the layout: " + unavailable_);
    return;
  }
  active_ = !active_;
  if (!active_) {
    // Leaving edit mode ends an open drag instead of cancelling it as Escape does. A motion that
    // no frame has applied yet is dropped with drag_due_.
    if (editing_->dragging()) {
      editing_->end_drag();
      rearrange();
    }
    pointer_ = Pointer::Idle;
    drag_due_ = false;
    palette_drag_.reset();
    guides_.clear();
  }
}

// Decides what the following motions mean. Corners of selected items are tried before the items
// themselves, so a handle can be grabbed even where it lies over another item. While a gauge from
// the palette is being carried, presses are ignored: the release places it.
void EditMode::press(double px, double py, bool shift) {
  if (!active_ || !editing_ || palette_drag_) return;
  press_x_ = px;
  press_y_ = py;
  pointer_x_ = px;
  pointer_y_ = py;
  pointer_known_ = true;
  // A selected item's corner resizes it.
  for (const ItemRef item : editing_->selection()) {
    const Box b = editing_->box(item);
    const struct {
      Corner corner;
      double x, y;
    } corners[] = {{Corner::BottomRight, b.right(), b.bottom()},
                   {Corner::BottomLeft, b.x, b.bottom()},
                   {Corner::TopRight, b.right(), b.y},
                   {Corner::TopLeft, b.x, b.y}};
    for (const auto& c : corners)
      if (std::fabs(px - c.x) <= handle_reach_ && std::fabs(py - c.y) <= handle_reach_) {
        resizing_ = item;
        corner_ = c.corner;
        pointer_ = Pointer::Resizing;
        return;
      }
  }
  if (const std::optional<ItemRef> item = editing_->item_at(px, py)) {
    if (shift) {
      // Shift only adds the item to the selection or takes it out; the idle state keeps the
      // motions that follow from dragging it.
      editing_->toggle(*item);
      pointer_ = Pointer::Idle;
      return;
    }
    // An item already selected leaves the selection alone, so pressing one of several selected
    // items can drag them all.
    if (!editing_->selected(*item)) editing_->select(*item);
    pointer_ = Pointer::Pressed;
    return;
  }
  // With Shift, the selection made so far is still there when the band begins.
  if (!shift) editing_->clear_selection();
  pointer_ = Pointer::Band;
}

// The position is recorded outside edit mode too, as add-label and add-plate use it later. There
// is no minimum distance: the first motion after a press on an item makes it a drag.
void EditMode::move(double px, double py) {
  pointer_x_ = px;
  pointer_y_ = py;
  pointer_known_ = true;
  if (!active_ || !editing_) return;
  if (pointer_ == Pointer::Pressed) pointer_ = Pointer::Moving;
  // Taken once a frame, however many motions arrive in it.
  drag_due_ = pointer_ == Pointer::Moving || pointer_ == Pointer::Resizing;
}

void EditMode::apply_pending() {
  if (!drag_due_ || !editing_) return;
  drag_due_ = false;
  // The offset is measured from the press, not from the last step, so skipped motions lose
  // nothing. Pressed at x 100, then moved to 104 and 110 within one frame, the drag gets 10 once.
  const double dx = pointer_x_ - press_x_, dy = pointer_y_ - press_y_;
  if (pointer_ == Pointer::Moving) outcome(editing_->drag_move(dx, dy, snapping_));
  else if (pointer_ == Pointer::Resizing) outcome(editing_->drag_resize(resizing_, corner_, dx, dy, snapping_));
}

void EditMode::release(double px, double py) {
  pointer_x_ = px;
  pointer_y_ = py;
  if (!editing_) return;
  if (pointer_ == Pointer::Moving || pointer_ == Pointer::Resizing) {
    // Motions since the last frame are still pending; without this step the items would stop short
    // of where the button was let go.
    drag_due_ = true;
    apply_pending();
  }
  if (palette_drag_) {
    const std::string module = *palette_drag_;
    palette_drag_.reset();
    const Layout& l = editing_->layout();
    if (px < 0 || py < 0 || px >= l.width || py >= l.height) return;  // let go off the panel: nothing placed
    double x = std::round(px), y = std::round(py);
    if (snapping_.grid && snapping_.grid_size > 0) {
      // Rounds to the nearest grid line: with a grid of 8, a drop at x 45 gives 45 / 8 = 5.625,
      // rounded to 6, so 48.
      x = std::round(px / snapping_.grid_size) * snapping_.grid_size;
      y = std::round(py / snapping_.grid_size) * snapping_.grid_size;
    }
    outcome(editing_->add_gauge(module, x, y));
    return;
  }
  switch (pointer_) {
    case Pointer::Pressed:
    case Pointer::Moving:
    case Pointer::Resizing:
      // A press that never moved has started no drag, hence the test.
      if (editing_->dragging()) editing_->end_drag();
      break;
    case Pointer::Band:
      // The band may be drawn in any direction. Pressed at (50, 40) and let go at (20, 70), it is
      // the box at (20, 40), 30 wide and 30 high.
      editing_->select_within({std::min(press_x_, px), std::min(press_y_, py), std::fabs(px - press_x_), std::fabs(py - press_y_)});
      break;
    case Pointer::Idle: break;
  }
  pointer_ = Pointer::Idle;
  guides_.clear();
}

// Returns whether the key was used; false leaves it to the caller. Ctrl is looked at before Alt,
// and both return for keys they do not know, so Ctrl+G does not fall through to the plain G and
// switch the grid.
bool EditMode::key(SDL_Keycode key, uint16_t modifiers) {
  if (!active_ || !editing_) return false;
  const bool ctrl = modifiers & KMOD_CTRL, shift = modifiers & KMOD_SHIFT, alt = modifiers & KMOD_ALT;
  if (ctrl) {
    switch (key) {
      case SDLK_z:
        press_button(shift ? "redo" : "undo");
        return true;
      case SDLK_y: press_button("redo"); return true;
      case SDLK_s:
        if (shift) {
          // Nothing is written yet: the present path is offered as the name and asking_name_ is
          // raised.
          std::snprintf(save_as_name_, sizeof save_as_name_, "%s", editing_->document().path().c_str());
          asking_name_ = true;
        } else {
          save();
        }
        return true;
      case SDLK_a: press_button("select-all"); return true;
      default: return false;
    }
  }
  if (alt) {
    switch (key) {
      case SDLK_LEFT: press_button("align-left"); return true;
      case SDLK_RIGHT: press_button("align-right"); return true;
      case SDLK_UP: press_button("align-top"); return true;
      case SDLK_DOWN: press_button("align-bottom"); return true;
      case SDLK_c: press_button("align-centre-x"); return true;
      case SDLK_m: press_button("align-centre-y"); return true;
      case SDLK_h: press_button("distribute-horizontally"); return true;
      case SDLK_v: press_button("distribute-vertically"); return true;
      default: return false;
    }
  }
  const double step = shift ? 10 : 1;
  switch (key) {
    case SDLK_LEFT: outcome(editing_->nudge(-step, 0)); return true;
    case SDLK_RIGHT: outcome(editing_->nudge(step, 0)); return true;
    case SDLK_UP: outcome(editing_->nudge(0, -step)); return true;
    case SDLK_DOWN: outcome(editing_->nudge(0, step)); return true;
    case SDLK_g: press_button("snap-grid"); return true;
    case SDLK_DELETE:
    case SDLK_BACKSPACE: press_button("delete"); return true;
    case SDLK_l: press_button("add-label"); return true;
    case SDLK_p: press_button("add-plate"); return true;
    case SDLK_ESCAPE:
      // Escape during a drag puts the items back; otherwise it is the window's.
      if (!editing_->dragging()) return false;
      editing_->cancel_drag();
      pointer_ = Pointer::Idle;
      drag_due_ = false;
      guides_.clear();
      // The running view still shows the dragged positions and has to be given the restored
      // layout.
      rearrange();
      return true;
    default: return false;
  }
}

void EditMode::save() {
  if (!editing_) return;
  try {
    editing_->save();
    // Takes note of the file just written, or the next look_at_file() would see the editor's own
    // save as a change from outside.
    file_state(editing_->document().path(), seen_mtime_ns_, seen_size_);
    message_ = "saved " + editing_->document().path();
    message_is_problem_ = false;
    std::printf("panel: layout saved to %s\n", one_line(editing_->document().path()).c_str());
    std::fflush(stdout);
  } catch (const LayoutError& e) {
    tell(e.what());
  }
}

void EditMode::save_as(const std::string& path) {
  if (!editing_) return;
  if (path.empty()) {
    tell("save as: no file name given");
    return;
  }
  if (const std::string problem = output_file_problem(path); !problem.empty()) {
    tell(path + ": " + problem);
    return;
  }
  try {
    editing_->save_as(path);
    // Changed only after the write succeeded; a failed save leaves the old path in force.
    layout_path_ = path;
    file_state(path, seen_mtime_ns_, seen_size_);
    message_ = "saved " + path;
    message_is_problem_ = false;
    std::printf("panel: layout saved to %s\n", one_line(path).c_str());
    std::fflush(stdout);
  } catch (const LayoutError& e) {
    tell(e.what());
  }
}

// Returns "" or the reason for refusing. Fields of the editor and the panel come first because
// they need no selection; those after them act on exactly one selected item.
std::string EditMode::set_field(const std::string& name, const std::string& value) {
  if (!editing_) return "cannot edit the layout: " + unavailable_;
  const bool known = std::any_of(std::begin(Fields), std::end(Fields), [&](const Named& f) { return name == f.name; });
  if (!known) return "'" + name + "' is no field of the editor";
  double v = 0;
  // Parsed once here but judged in each branch, since a module, a text or a file name need not be
  // a number.
  const bool number = parse_number(value, v);
  auto need_number = [&]() -> std::string { return number ? "" : "'" + value + "' is not a number for " + name; };
  auto run = [&](const EditResult& r) -> std::string {
    outcome(r);
    return r.refused;
  };
  if (name == "grid") {
    if (!number || v < 1 || v > 1000) return "the grid's size is a number from 1 to 1000 panel pixels";
    snapping_.grid_size = v;
    return "";
  }
  if (name == "label-text") {
    std::snprintf(label_text_, sizeof label_text_, "%s", value.c_str());
    return "";
  }
  if (name == "save-as") {
    save_as(value);
    return message_is_problem_ ? message_ : "";
  }
  if (name == "panel-width" || name == "panel-height") {
    if (!number) return need_number();
    const Layout& l = editing_->layout();
    // The view takes both measures at once, so the one not named is passed on unchanged.
    return run(editing_->set_panel_size(name == "panel-width" ? v : l.width, name == "panel-height" ? v : l.height));
  }
  if (editing_->selection().size() != 1) return name + ": select one item first";
  const ItemRef item = editing_->selection().front();
  if (name == "x" || name == "y") {
    if (!number) return need_number();
    return run(editing_->set_value(item, name, v));
  }
  if (name == "width") {
    if (!number) return need_number();
    if (item.kind == ItemKind::Gauge) return run(editing_->set_gauge_width(item, v));
    if (item.kind == ItemKind::Shape) return run(editing_->set_value(item, "width", v));
    return "a label's width follows its text and size";
  }
  if (name == "height") {
    if (item.kind == ItemKind::Gauge) {
      // An empty height means the same as "auto": no height is stored and the module's proportions
      // decide.
      if (value == "auto" || value.empty()) return run(editing_->set_gauge_height(item, std::nullopt));
      if (!number) return need_number();
      return run(editing_->set_gauge_height(item, v));
    }
    if (item.kind == ItemKind::Shape) {
      if (!number) return need_number();
      return run(editing_->set_value(item, "height", v));
    }
    return "a label's height is its size";
  }
  if (name == "module") {
    if (item.kind != ItemKind::Gauge) return "only a gauge has a module";
    return run(editing_->set_value(item, "module", value));
  }
  if (name == "text") {
    if (item.kind != ItemKind::Label) return "only a label has a text";
    return run(editing_->set_value(item, "text", value));
  }
  // size
  if (item.kind != ItemKind::Label) return "only a label has a size";
  if (!number) return need_number();
  return run(editing_->set_value(item, "size", v));
}

// Shared by the keys and by callers that name a button. Edit and fold come before the test of
// editing_, because folding needs no layout and toggle() itself tells why editing is not possible.
std::string EditMode::press_button(const std::string& name) {
  if (name == "edit") {
    toggle();
    return "";
  }
  if (name == "fold") {
    folded_ = !folded_;
    fold_ = folded_ ? Fold::Folded : Fold::Open;
    return "";
  }
  if (!editing_) return "cannot edit the layout: " + unavailable_;
  auto run = [&](const EditResult& r) -> std::string {
    outcome(r);
    return r.refused;
  };
  struct AlignButton {
    const char* name;
    Alignment alignment;
  };
  static constexpr AlignButton Aligns[] = {
      {"align-left", Alignment::Left},  {"align-centre-x", Alignment::CentreX}, {"align-right", Alignment::Right},
      {"align-top", Alignment::Top},    {"align-centre-y", Alignment::CentreY}, {"align-bottom", Alignment::Bottom},
  };
  for (const AlignButton& a : Aligns)
    if (name == a.name) return run(editing_->align(a.alignment));
  if (name == "distribute-horizontally") return run(editing_->distribute(Spread::Horizontally));
  if (name == "distribute-vertically") return run(editing_->distribute(Spread::Vertically));
  if (name == "save") {
    save();
    return message_is_problem_ ? message_ : "";
  }
  if (name == "undo" || name == "redo") {
    // An open drag is closed first, so that the history is not stepped in the middle of one.
    if (editing_->dragging()) editing_->end_drag();
    if (!(name == "undo" ? editing_->undo() : editing_->redo())) return "nothing to " + name;
    message_.clear();
    rearrange();
    return "";
  }
  if (name == "delete") return run(editing_->remove_selection());
  if (name == "select-all") {
    editing_->select_all();
    return "";
  }
  if (name == "add-label" || name == "add-plate") {
    const Layout& l = editing_->layout();
    const bool on_panel = pointer_known_ && pointer_x_ >= 0 && pointer_y_ >= 0 && pointer_x_ < l.width && pointer_y_ < l.height;
    // Without a known pointer position on the panel the item goes to the middle: x 400 on a panel
    // 800 wide.
    const double x = std::round(on_panel ? pointer_x_ : l.width / 2), y = std::round(on_panel ? pointer_y_ : l.height / 2);
    if (name == "add-label") return run(editing_->add_label(label_text_, x, y));
    return run(editing_->add_plate({x, y, NewPlateWidth, NewPlateHeight}));
  }
  if (name == "snap-grid") {
    snapping_.grid = !snapping_.grid;
    return "";
  }
  if (name == "snap-items") {
    snapping_.items = !snapping_.items;
    return "";
  }
  if (name == "save-and-leave" || name == "leave" || name == "stay") {
    if (!asking_to_leave_) return "'" + name + "' answers the question asked before leaving, which is not asked";
    asking_to_leave_ = false;
    if (name == "stay") return "";
    if (name == "save-and-leave") {
      save();
      // If the save failed, leave_confirmed_ stays false, so the changes are not lost by leaving;
      // the next may_leave() asks again.
      if (message_is_problem_ && unsaved()) return message_;
    }
    leave_confirmed_ = true;
    return "";
  }
  return "'" + name + "' is no button of the editor";
}

// Only notes which module is being carried. The gauge is added by release(), and only if the
// pointer is then over the panel.
std::string EditMode::take_from_palette(const std::string& module) {
  if (!editing_) return "cannot edit the layout: " + unavailable_;
  if (!active_) return "the palette is there in edit mode only (E)";
  const std::vector<std::string> unplaced = editing_->unplaced(found_modules());
  if (std::find(unplaced.begin(), unplaced.end(), module) == unplaced.end())
    return "'" + module + "' is not in the palette (found in " + module_dir_ + " and not placed yet)";
  palette_drag_ = module;
  return "";
}

// A false answer also raises the question. Once it is answered with leave or a successful save,
// leave_confirmed_ lets the next call through.
bool EditMode::may_leave() {
  if (leave_confirmed_ || !unsaved()) return true;
  asking_to_leave_ = true;
  return false;
}

void EditMode::look_at_file() {
  if (!watch_ || !editing_) return;
  const uint64_t now = SDL_GetTicks64();
  if (now < next_look_ms_) return;
  next_look_ms_ = now + LookEvery_ms;
  int64_t mtime = 0, size = -1;
  // A file that is missing for a moment, as while another program replaces it, changes nothing;
  // the next look tries again.
  if (!file_state(editing_->document().path(), mtime, size)) return;
  if (mtime == seen_mtime_ns_ && size == seen_size_) return;
  // Noted before reading, so a file with errors is reported once and read again only when it
  // changes again, not every 250 ms.
  seen_mtime_ns_ = mtime;
  seen_size_ = size;
  if (editing_->dragging()) {
    // The drag refers to the layout about to be replaced, so it is given up before the reload.
    editing_->cancel_drag();
    pointer_ = Pointer::Idle;
    drag_due_ = false;
  }
  try {
    if (!editing_->reload()) return;
    rearrange();
    message_ = editing_->document().path() + ": read again";
    message_is_problem_ = false;
    std::fprintf(stderr, "panel: %s: changed on the disk; the panel is rearranged\n", one_line(editing_->document().path()).c_str());
  } catch (const LayoutError& e) {
    tell(std::string(e.what()) + "; the panel is kept as it was");
  }
}

// The file and the pending drag are taken in before drawing, so the outlines show this frame's
// positions. The dialogs are drawn outside edit mode too, since the question before leaving may
// come after it was switched off.
void EditMode::frame(ImDrawList* list, const ToWindow& to_window) {
  look_at_file();
  apply_pending();
  // Keeps the reach the same in the window at any zoom: at scale 2, 6 window units are 3 panel
  // pixels. The lower bound prevents a division by zero.
  handle_reach_ = HandleReach / std::max(1e-6, to_window.scale);
  if (active_ && editing_) {
    draw_outlines(list, to_window);
    draw_window();
  }
  draw_dialogs();
}

}  // namespace panel
