// Editing a layout by hand: a selection of items, moving, resizing, nudging,
// snapping, aligning and distributing them, adding and removing them, with
// undo and redo of every edit. Each edit is made on a LayoutDocument, so the
// file keeps the way it was written, and an edit the layout reader would
// refuse (a gauge off the panel, a size beyond LayoutLimits) is refused as it
// is made, with the layout left as it was.
//
// Positions and sizes are panel pixels. What a window shows of the edit (the
// outlines, the guide lines, the palette) is drawn from what this tells:
// item boxes, the selection, and the guides a snapping move gives back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "layout_document.h"

namespace panel {

struct Box {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  double centre_x() const { return x + width / 2; }
  double centre_y() const { return y + height / 2; }
  bool operator==(const Box&) const = default;
};

// What sizes a module's gauge when the layout does not: the arguments of
// Layout::size_of.
struct ModuleProportions {
  double default_width_mm = 40;
  int background_width_px = 1, background_height_px = 1;
};

// What the editor asks of the world around it.
struct EditMeasures {
  // A module's proportions; none for a module not found (its gauge is then
  // sized by the default ModuleProportions).
  std::function<std::optional<ModuleProportions>(std::string_view module)> module;
  // The width of a label's text in panel pixels at a letter height; unset:
  // 0.6 of the height a character.
  std::function<double(std::string_view text, double size)> label_width;
};

// A line to show while an edge or centre snaps to another item's (or the
// panel's): vertical lines at x = at from y = from to y = to, horizontal
// lines at y = at.
struct Guide {
  enum class Axis { Vertical, Horizontal };
  Axis axis = Axis::Vertical;
  double at = 0, from = 0, to = 0;
  bool operator==(const Guide&) const = default;
};

struct Snapping {
  bool grid = false;
  double grid_size = 10;    // panel pixels
  bool items = true;        // to the edges and centres of other items and of the panel
  double tolerance = 4;     // panel pixels
};

// An edit's outcome: made, or refused with the reason in one line (and the
// layout as it was); and the guides to show for a snapping drag.
struct EditResult {
  std::string refused;
  std::vector<Guide> guides;
  bool made() const { return refused.empty(); }
};

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Alignment { Left, CentreX, Right, Top, CentreY, Bottom };
enum class Spread { Horizontally, Vertically };

class LayoutEditing {
 public:
  LayoutEditing(LayoutDocument document, EditMeasures measures);

  const LayoutDocument& document() const { return document_; }
  const Layout& layout() const { return document_.layout(); }

  // ---- Items and where they are.
  // Every item, in drawing order (shapes, labels, gauges; each in file order).
  std::vector<ItemRef> items() const;
  Box box(ItemRef item) const;
  // The topmost item whose box holds the point.
  std::optional<ItemRef> item_at(double x, double y) const;
  // "gauge 'clock'", "label 'ENGINES'", "shape 3".
  std::string describe(ItemRef item) const;
  // The modules of `found` that the layout does not place yet (a palette).
  std::vector<std::string> unplaced(const std::vector<std::string>& found) const;

  // ---- The selection (kept in drawing order; not an edit, but undone with the edits).
  const std::vector<ItemRef>& selection() const { return selection_; }
  bool selected(ItemRef item) const;
  void select(ItemRef item);  // this one only
  void toggle(ItemRef item);  // Shift-click
  void select_within(const Box& band);  // every item wholly inside
  void select_all();
  void clear_selection();

  // ---- Edits, each one step of undo. Positions they compute come out in
  // whole panel pixels; a nudge moves by exactly what it is given.
  EditResult nudge(double dx, double dy);
  EditResult align(Alignment alignment);  // to the selection's bounds; one item: to the panel's
  EditResult distribute(Spread spread);   // equal gaps, the outermost two staying (three or more items)
  EditResult remove_selection();
  EditResult add_gauge(const std::string& module, double x, double y);  // selects it
  EditResult add_label(const std::string& text, double x, double y, std::optional<double> size = std::nullopt);
  EditResult add_plate(const Box& box);
  // Typed values: any key of an item or the panel, as the layout reader knows them.
  EditResult set_value(ItemRef item, const std::string& key, FieldValue value);
  EditResult set_panel_size(double width, double height);
  // A gauge's width in panel pixels, written in the unit its entry uses
  // (width, or width_mm to a tenth of a millimetre).
  EditResult set_gauge_width(ItemRef gauge, double width);
  // A gauge's height; none: back to its module's proportions.
  EditResult set_gauge_height(ItemRef gauge, std::optional<double> height);

  // ---- Dragging: each call says where the drag is now, from where it began;
  // the whole drag is one step of undo once ended. A position refused leaves
  // the items where the drag last had them.
  EditResult drag_move(double dx, double dy, const Snapping& snapping);  // the selection
  // Moves the corner; a gauge keeps its module's proportions unless its
  // height is given, and a label its text's.
  EditResult drag_resize(ItemRef item, Corner corner, double dx, double dy, const Snapping& snapping);
  void end_drag();
  void cancel_drag();  // back to where the drag began
  bool dragging() const { return drag_.has_value(); }

  // ---- Undo and redo, as many steps as made.
  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  bool undo();
  bool redo();

  // Takes the file as it is on the disk now (changed by another editor), as
  // one step of undo; items no longer there leave the selection. Throws
  // LayoutError, changing nothing, when the file is no layout; false when it
  // holds what the editor has.
  bool reload();

  bool modified() const { return document_.modified(); }
  void save() { document_.save(); }
  void save_as(const std::string& path) { document_.save_as(path); }

 private:
  struct State {
    std::string text;
    std::vector<ItemRef> selection;
  };
  // One step of undo: the layout and selection before the edit and after it.
  struct Step {
    State before, after;
  };
  struct Drag {
    State start;
    Layout layout;  // as it began
  };

  Box box_in(const Layout& layout, ItemRef item) const;
  double label_width(const PanelLabel& label) const;
  ModuleProportions proportions(const std::string& module) const;
  // Adds to `edit` what moves the item of `from` by (dx, dy).
  void move_item(LayoutEdit& edit, const Layout& from, ItemRef item, double dx, double dy) const;
  // Adds to `edit` what gives the item of `from` this box.
  void place_item(LayoutEdit& edit, const Layout& from, ItemRef item, const Box& to) const;
  void gauge_width(LayoutEdit& edit, const Layout& from, ItemRef gauge, double width) const;
  EditResult commit(const LayoutEdit& edit, std::vector<ItemRef> selection_after);
  EditResult commit(const LayoutEdit& edit) { return commit(edit, selection_); }
  void restore(const State& state);
  void sort_selection();

  LayoutDocument document_;
  EditMeasures measures_;
  std::vector<ItemRef> selection_;
  std::vector<Step> undo_, redo_;
  std::optional<Drag> drag_;
};

}  // namespace panel
