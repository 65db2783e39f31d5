// What the edit mode draws over the panel (outlines, the highlight, corner
// handles, guide lines, the rubber band) and its windows: the editor's
// fields, buttons and palette, and the questions it asks. All of it is
// Dear ImGui over the panel's frame, never drawn into the frame itself.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "edit_mode.h"

namespace panel {

namespace {

// The last number in each colour is its alpha, so BandFill at 40 only tints the gauges beneath
// while the lines stay easy to see.
constexpr ImU32 OutlineColour = IM_COL32(120, 200, 255, 150);
constexpr ImU32 HoverColour = IM_COL32(170, 230, 255, 255);
constexpr ImU32 SelectedColour = IM_COL32(255, 170, 40, 255);
constexpr ImU32 GuideColour = IM_COL32(255, 60, 200, 230);
constexpr ImU32 BandColour = IM_COL32(120, 200, 255, 200);
constexpr ImU32 BandFill = IM_COL32(120, 200, 255, 40);
// A handle's side in the draw list's own units, so it looks the same at every scale. How near a
// press must be to count as on a corner is kept apart from it, in handle_reach_, which is in panel
// pixels.
constexpr float HandleSide = 7;

// Scales first, then adds the panel's origin: with scale 0.5 and x 100, panel pixel 40 lands at
// 100 + 40 * 0.5 = 120. Line widths and the handles' side don't pass through here, so they aren't
// scaled.
ImVec2 at(const EditMode::ToWindow& to, double px, double py) {
  return ImVec2(float(to.x + px * to.scale), float(to.y + py * to.scale));
}

// A number field that takes a value when Enter is pressed in it or it is left.
bool number_field(const char* label, double current, double& typed) {
  // Filled from the layout anew each frame; Dear ImGui itself keeps the half-typed text while the
  // field is active. The result is true only in the frame the field is left after a change, so
  // typing 125 makes one edit and not three.
  typed = current;
  ImGui::SetNextItemWidth(110);
  ImGui::InputDouble(label, &typed, 0, 0, "%.1f");
  return ImGui::IsItemDeactivatedAfterEdit();
}

void section(const char* title) {
  ImGui::Separator();
  ImGui::TextUnformatted(title);
}

}  // namespace

// Draws from the editor's state and changes none of it. It needs editing_ to be set. What is drawn
// later lies on top: outlines first, then guide lines, the band, and the name of a module being
// carried.
void EditMode::draw_outlines(ImDrawList* list, const ToWindow& to) const {
  if (!list) return;
  std::optional<ItemRef> hovered;
  // Nothing is highlighted during a press, drag or band, nor before the pointer's position is
  // known.
  if (pointer_known_ && pointer_ == Pointer::Idle) hovered = editing_->item_at(pointer_x_, pointer_y_);
  // An index no item can have, so the loop compares each item with one plain value and needs no
  // test for an empty optional.
  const ItemRef none{ItemKind::Shape, SIZE_MAX};
  const ItemRef under = hovered.value_or(none);
  for (const ItemRef item : editing_->items()) {
    const Box b = editing_->box(item);
    const bool selected = editing_->selected(item);
    // Selection wins over hovering: a selected item under the pointer keeps its own colour and
    // gets no tint.
    const ImU32 colour = selected ? SelectedColour : under == item ? HoverColour : OutlineColour;
    list->AddRect(at(to, b.x, b.y), at(to, b.right(), b.bottom()), colour, 0, 0, selected || under == item ? 2.0f : 1.0f);
    if (under == item && !selected) list->AddRectFilled(at(to, b.x, b.y), at(to, b.right(), b.bottom()), IM_COL32(170, 230, 255, 40));
    if (!selected) continue;
    for (const auto& [cx, cy] : {std::pair{b.x, b.y}, {b.right(), b.y}, {b.x, b.bottom()}, {b.right(), b.bottom()}}) {
      const ImVec2 c = at(to, cx, cy);
      list->AddRectFilled(ImVec2(c.x - HandleSide / 2, c.y - HandleSide / 2), ImVec2(c.x + HandleSide / 2, c.y + HandleSide / 2),
                          SelectedColour);
    }
  }
  // The meaning of the numbers turns with the axis. A vertical guide with at 50, from 10, to 90
  // runs from (50, 10) to (50, 90); a horizontal one with the same numbers runs from (10, 50) to
  // (90, 50).
  for (const Guide& g : guides_) {
    if (g.axis == Guide::Axis::Vertical) list->AddLine(at(to, g.at, g.from), at(to, g.at, g.to), GuideColour, 1.5f);
    else list->AddLine(at(to, g.from, g.at), at(to, g.to, g.at), GuideColour, 1.5f);
  }
  // The band may be drawn in any direction, so its corners are sorted first: pressed at (200, 150)
  // and pulled to (80, 60), it is drawn from (80, 60) to (200, 150).
  if (pointer_ == Pointer::Band) {
    const ImVec2 a = at(to, std::min(press_x_, pointer_x_), std::min(press_y_, pointer_y_));
    const ImVec2 b = at(to, std::max(press_x_, pointer_x_), std::max(press_y_, pointer_y_));
    list->AddRectFilled(a, b, BandFill);
    list->AddRect(a, b, BandColour);
  }
  if (palette_drag_ && pointer_known_) {
    const ImVec2 p = at(to, pointer_x_, pointer_y_);
    // Set off by 10 units both ways so that the pointer doesn't cover the name.
    list->AddText(ImVec2(p.x + 10, p.y + 10), SelectedColour, palette_drag_->c_str());
  }
}

// Most controls act through press_button and set_field, the same entry points the scripts use, so
// a click and a script step take one path. The snapping boxes write straight to snapping_, and
// "Save as..." only raises a flag that draw_dialogs reads. Needs editing_ to be set.
void EditMode::draw_window() {
  const ImGuiIO& io = ImGui::GetIO();
  // The pivot (1, 0) hangs the window by its top right corner: on a display 1280 wide its right
  // edge starts at 1268.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 12, 12), ImGuiCond_FirstUseEver, ImVec2(1.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(300, 0), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.9f);
  // A script's request to fold is applied once and then cleared; kept, it would force the state
  // each frame and the title bar could no longer fold or open the window.
  if (fold_ != Fold::AsItIs) ImGui::SetNextWindowCollapsed(fold_ == Fold::Folded, ImGuiCond_Always);
  fold_ = Fold::AsItIs;
  const bool open = ImGui::Begin("Layout editor", nullptr, ImGuiWindowFlags_NoSavedSettings);
  // Read before the early return, so that a fold made on the title bar is noted too.
  folded_ = ImGui::IsWindowCollapsed();
  if (!open) {
    // Dear ImGui wants End for every Begin, even when Begin returned false.
    ImGui::End();
    return;
  }
  const LayoutDocument& doc = editing_->document();
  ImGui::TextWrapped("%s%s", doc.path().c_str(), unsaved() ? "  (unsaved)" : "");
  if (ImGui::Button("Save")) press_button("save");
  ImGui::SameLine();
  if (ImGui::Button("Save as...")) {
    // The dialog opens with the present path, ready to be altered.
    std::snprintf(save_as_name_, sizeof save_as_name_, "%s", doc.path().c_str());
    asking_name_ = true;
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!editing_->can_undo());
  if (ImGui::Button("Undo")) press_button("undo");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!editing_->can_redo());
  if (ImGui::Button("Redo")) press_button("redo");
  ImGui::EndDisabled();

  section("Snapping");
  ImGui::Checkbox("Grid (G)", &snapping_.grid);
  ImGui::SameLine();
  double grid = snapping_.grid_size;
  if (number_field("##grid", snapping_.grid_size, grid)) set_field("grid", std::to_string(grid));
  ImGui::Checkbox("To other items", &snapping_.items);

  section("Panel");
  const Layout& l = editing_->layout();
  double v = 0;
  // Taken before the width field runs, since a width typed there changes the layout that l refers
  // to.
  const double panel_height = l.height;
  // The part after ## isn't shown. It gives these fields ids of their own, apart from the "width"
  // and "height" of a selected item further down the same window.
  if (number_field("width##panel", l.width, v)) set_field("panel-width", std::to_string(v));
  if (number_field("height##panel", panel_height, v)) set_field("panel-height", std::to_string(v));

  section("Selection");
  const std::vector<ItemRef>& sel = editing_->selection();
  if (sel.empty()) ImGui::TextDisabled("nothing selected (click, Shift-click, or drag a band)");
  if (sel.size() == 1) {
    const ItemRef item = sel.front();
    const Box b = editing_->box(item);
    ImGui::TextUnformatted(editing_->describe(item).c_str());
    if (item.kind == ItemKind::Gauge) {
      // Copies: a value typed below changes the layout these come from.
      const GaugePlacement g = l.gauges[item.index];
      char module[128];
      std::snprintf(module, sizeof module, "%s", g.module.c_str());
      ImGui::SetNextItemWidth(180);
      ImGui::InputText("module", module, sizeof module);
      if (ImGui::IsItemDeactivatedAfterEdit()) set_field("module", module);
    }
    if (item.kind == ItemKind::Label) {
      const PanelLabel label = l.labels[item.index];
      char text[256];
      std::snprintf(text, sizeof text, "%s", label.text.c_str());
      ImGui::SetNextItemWidth(180);
      ImGui::InputText("text", text, sizeof text);
      if (ImGui::IsItemDeactivatedAfterEdit()) set_field("text", text);
      // A label is placed by its own x, y and size, so these come from the label and not from the
      // box drawn round it.
      if (number_field("x", label.x, v)) set_field("x", std::to_string(v));
      if (number_field("y", label.y, v)) set_field("y", std::to_string(v));
      if (number_field("size", label.size, v)) set_field("size", std::to_string(v));
    } else {
      if (number_field("x", b.x, v)) set_field("x", std::to_string(v));
      if (number_field("y", b.y, v)) set_field("y", std::to_string(v));
      if (number_field("width", b.width, v)) set_field("width", std::to_string(v));
      if (number_field("height", b.height, v)) set_field("height", std::to_string(v));
      // The layout is asked for again and the index checked, because a field above may have
      // changed it in this same frame. "auto" is offered only while the gauge's placement carries
      // a height of its own.
      if (item.kind == ItemKind::Gauge && item.index < editing_->layout().gauges.size() &&
          editing_->layout().gauges[item.index].height) {
        ImGui::SameLine();
        if (ImGui::SmallButton("auto")) set_field("height", "auto");
      }
    }
  } else if (sel.size() > 1) {
    ImGui::Text("%zu items", sel.size());
  }
  ImGui::BeginDisabled(sel.empty());
  // The text on the button beside the name press_button knows it by; the two differ, as "Middle"
  // and "align-centre-y" do.
  struct Labelled {
    const char* label;
    const char* button;
  };
  static constexpr Labelled AlignRow[] = {{"Left", "align-left"}, {"Centre", "align-centre-x"}, {"Right", "align-right"}};
  static constexpr Labelled AlignColumn[] = {{"Top", "align-top"}, {"Middle", "align-centre-y"}, {"Bottom", "align-bottom"}};
  ImGui::TextUnformatted("Align");
  for (const Labelled& a : AlignRow) {
    ImGui::SameLine();
    if (ImGui::SmallButton(a.label)) press_button(a.button);
  }
  // Blank text in the place of "Align", so that the second row's buttons start roughly below the
  // first's.
  ImGui::TextUnformatted("     ");
  for (const Labelled& a : AlignColumn) {
    ImGui::SameLine();
    if (ImGui::SmallButton(a.label)) press_button(a.button);
  }
  // Spreading needs an item between two others, hence three. This block lies inside the one for an
  // empty selection, and each BeginDisabled must keep its own EndDisabled.
  ImGui::BeginDisabled(sel.size() < 3);
  ImGui::TextUnformatted("Spread");
  ImGui::SameLine();
  if (ImGui::SmallButton("Across")) press_button("distribute-horizontally");
  ImGui::SameLine();
  if (ImGui::SmallButton("Down")) press_button("distribute-vertically");
  ImGui::EndDisabled();
  if (ImGui::Button("Delete")) press_button("delete");
  ImGui::EndDisabled();

  section("Add");
  ImGui::SetNextItemWidth(120);
  ImGui::InputText("##label-text", label_text_, sizeof label_text_);
  ImGui::SameLine();
  if (ImGui::Button("Label (L)")) press_button("add-label");
  ImGui::SameLine();
  if (ImGui::Button("Plate (P)")) press_button("add-plate");
  ImGui::TextDisabled("Modules not placed: drag one onto the panel");
  if (ImGui::BeginChild("##palette", ImVec2(0, 140), true)) {
    for (const std::string& m : editing_->unplaced(found_modules())) {
      ImGui::Selectable(m.c_str(), palette_drag_ && *palette_drag_ == m);
      // Activation comes when the button goes down, whereas Selectable's own result comes on
      // release, too late to begin a drag.
      if (ImGui::IsItemActivated()) palette_drag_ = m;
    }
  }
  // Called whatever BeginChild returned, as Dear ImGui requires.
  ImGui::EndChild();
  if (!message_.empty()) {
    if (message_is_problem_) ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "%s", message_.c_str());
    else ImGui::TextDisabled("%s", message_.c_str());
  }
  ImGui::End();
}

// Each question is led by its flag: a set flag opens the popup, and once the flag is cleared the
// popup closes itself.
void EditMode::draw_dialogs() {
  // OpenPopup is called only while the popup is shut, not in every frame. Should the popup close
  // while the question still stands, the next frame opens it again.
  if (asking_to_leave_ && !ImGui::IsPopupOpen("Unsaved edits")) ImGui::OpenPopup("Unsaved edits");
  if (ImGui::BeginPopupModal("Unsaved edits", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::Text("The layout %s has edits not saved.", editing_ ? editing_->document().path().c_str() : "");
    if (ImGui::Button("Save and leave")) press_button("save-and-leave");
    ImGui::SameLine();
    if (ImGui::Button("Leave without saving")) press_button("leave");
    ImGui::SameLine();
    if (ImGui::Button("Stay")) press_button("stay");
    // Tested after the buttons, so an answer that clears the flag closes the popup in the same
    // frame.
    if (!asking_to_leave_) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  if (asking_name_ && !ImGui::IsPopupOpen("Save the layout as")) {
    ImGui::OpenPopup("Save the layout as");
  }
  if (ImGui::BeginPopupModal("Save the layout as", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::SetNextItemWidth(360);
    // Only in the first frame, so the name can be typed at once and the focus isn't pulled back
    // afterwards.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    const bool entered = ImGui::InputText("file", save_as_name_, sizeof save_as_name_, ImGuiInputTextFlags_EnterReturnsTrue);
    if (entered || ImGui::Button("Save")) {
      save_as(save_as_name_);
      // The dialog closes however the save went.
      asking_name_ = false;
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) asking_name_ = false;
    if (!asking_name_) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
}

}  // namespace panel
