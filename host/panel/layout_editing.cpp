/*
 * Turns commands and mouse drags on a selection of layout items into LayoutEdits, applies them to
 * the document and keeps before-and-after snapshots for undo. One-shot edits are built from the
 * current layout and go through commit, which first closes an open drag, then applies the edit and
 * records a step. The two drag calls measure from a copy of the layout taken when the drag began
 * and apply straight to the document, so that end_drag can record the whole gesture once. box_in
 * supplies the geometry for hit testing, aligning, snapping and resizing. Items are named by kind
 * and index, so a selection has meaning only beside the text it was made for, and the two are
 * saved and restored together.
 */
#include "layout_editing.h"

#include <algorithm>
#include <cmath>

#include "host/load/regular_file.h"

namespace panel {

namespace {

// A plate added to a layout without plates of its own to copy.
constexpr const char* NewPlateColour = "#2a2e32";

// The far edges are compared before the sizes are taken: spans 10 to 30 and 20 to 50 give x 10 and
// width 40.
Box union_of(const Box& a, const Box& b) {
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

// The share of a label's width that lies left of its x. box_in subtracts it to find the box and
// place_item adds it back, so both must go on using the same fractions.
double anchor_of(PanelLabel::Align align) {
  switch (align) {
    case PanelLabel::Align::Left: return 0;
    case PanelLabel::Align::Centre: return 0.5;
    case PanelLabel::Align::Right: return 1;
  }
  return 0;
}

// A line of another item (or the panel) that an edge or centre can snap to.
struct Target {
  // An x when snapping across, a y when snapping down; the caller keeps the two in separate lists.
  double at;
  Box box;  // what the line belongs to, for the guide's extent
};

// The smallest shift within the tolerance that puts one of `moving` on a
// target, and every target that shift meets.
struct Snapped {
  // Signed, to be added to the moving positions.
  double shift;
  std::vector<Target> targets;
};

// The first pass finds the shift, the second collects what it meets. Edges at 97, 147 and 197 with
// targets at 100 and 200 and a tolerance of 4 give a shift of 3 and both targets, so both lines
// can be shown.
std::optional<Snapped> snap_to(const std::vector<double>& moving, const std::vector<Target>& targets, double tolerance) {
  std::optional<double> best;
  for (double m : moving)
    for (const Target& t : targets) {
      const double d = t.at - m;
      // The comparison is strict, so of two equally near targets, one 2 to the left and one 2 to
      // the right, the first found is kept.
      if (std::fabs(d) <= tolerance && (!best || std::fabs(d) < std::fabs(*best))) best = d;
    }
  if (!best) return std::nullopt;
  Snapped s{*best, {}};
  // The exact comparison works because the same subtraction is repeated on the same values, so at
  // least the pair that gave the best shift matches.
  for (double m : moving)
    for (const Target& t : targets)
      if (t.at - m == *best) s.targets.push_back(t);
  return s;
}

// Gives the shift to the nearest grid line, not the line itself: 47 on a grid of 10 gives 3. A
// grid of zero or less gives no shift, which also avoids dividing by zero.
double to_grid(double v, double grid) { return grid > 0 ? std::round(v / grid) * grid - v : 0; }

// One guide a line, long enough to reach every item it lines up with.
void add_guides(std::vector<Guide>& guides, Guide::Axis axis, const std::vector<Target>& targets, const Box& moved) {
  const bool vertical = axis == Guide::Axis::Vertical;
  for (const Target& t : targets) {
    const double from = vertical ? std::min(moved.y, t.box.y) : std::min(moved.x, t.box.x);
    const double to = vertical ? std::max(moved.bottom(), t.box.bottom()) : std::max(moved.right(), t.box.right());
    // Several items can share a line, and an item without width offers the same x three times;
    // these are merged into one guide that grows to cover them.
    auto same = std::find_if(guides.begin(), guides.end(), [&](const Guide& g) { return g.axis == axis && g.at == t.at; });
    if (same == guides.end()) {
      guides.push_back({axis, t.at, from, to});
    } else {
      same->from = std::min(same->from, from);
      same->to = std::max(same->to, to);
    }
  }
  // Vertical guides come first, then by position, so the result does not depend on the order in
  // which targets were found.
  std::sort(guides.begin(), guides.end(), [](const Guide& a, const Guide& b) {
    return a.axis != b.axis ? a.axis < b.axis : a.at < b.at;
  });
}

}  // namespace

LayoutEditing::LayoutEditing(LayoutDocument document, EditMeasures measures)
    : document_(std::move(document)), measures_(std::move(measures)) {}

// ---- Items and where they are.

std::vector<ItemRef> LayoutEditing::items() const {
  // item_at walks this order backwards to find the topmost item, so the three loops must follow
  // the order of drawing.
  std::vector<ItemRef> out;
  const Layout& l = layout();
  for (size_t i = 0; i < l.shapes.size(); ++i) out.push_back({ItemKind::Shape, i});
  for (size_t i = 0; i < l.labels.size(); ++i) out.push_back({ItemKind::Label, i});
  for (size_t i = 0; i < l.gauges.size(); ++i) out.push_back({ItemKind::Gauge, i});
  return out;
}

ModuleProportions LayoutEditing::proportions(const std::string& module) const {
  if (measures_.module)
    if (std::optional<ModuleProportions> p = measures_.module(module)) return *p;
  return {};
}

double LayoutEditing::label_width(const PanelLabel& label) const {
  if (measures_.label_width) return measures_.label_width(label.text, label.size);
  // The estimate for the ASCII text "ABCDE" at size 20 is 0.6 * 20 * 5 = 60 pixels.
  return 0.6 * label.size * double(label.text.size());
}

// The layout is a parameter so that a drag can measure items as they were at its start while the
// document already holds moved ones. An index past the end throws std::out_of_range from at().
Box LayoutEditing::box_in(const Layout& l, ItemRef item) const {
  switch (item.kind) {
    case ItemKind::Gauge: {
      const GaugePlacement& g = l.gauges.at(item.index);
      const ModuleProportions p = proportions(g.module);
      const GaugeSize size = l.size_of(g, p.default_width_mm, p.background_width_px, p.background_height_px);
      return {g.x, g.y, size.width, size.height};
    }
    case ItemKind::Label: {
      const PanelLabel& label = l.labels.at(item.index);
      const double w = label_width(label);
      // With a width of 60 and x at 100, the box starts at 100 for a left-aligned label, at 70 for
      // a centred one and at 40 for a right-aligned one.
      return {label.x - w * anchor_of(label.align), label.y, w, label.size};
    }
    case ItemKind::Shape: {
      const PanelShape& s = l.shapes.at(item.index);
      // A line's ends may come in either order, so the box is taken from the smaller coordinates;
      // a level line has a box of height zero.
      if (s.kind == PanelShape::Kind::Line)
        return {std::min(s.x, s.x2), std::min(s.y, s.y2), std::fabs(s.x2 - s.x), std::fabs(s.y2 - s.y)};
      return {s.x, s.y, s.width, s.height};
    }
  }
  return {};
}

Box LayoutEditing::box(ItemRef item) const { return box_in(layout(), item); }

std::optional<ItemRef> LayoutEditing::item_at(double x, double y) const {
  const std::vector<ItemRef> all = items();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Box b = box(*it);
    if (it->kind == ItemKind::Shape && layout().shapes[it->index].kind == PanelShape::Kind::Line) {
      // A thin line is hit near it.
      const double pad = std::max(3.0, layout().shapes[it->index].line_width / 2);
      b = {b.x - pad, b.y - pad, b.width + 2 * pad, b.height + 2 * pad};
    }
    // Points on the border count as inside, so where two items touch, the one drawn later is
    // found.
    if (x >= b.x && x <= b.right() && y >= b.y && y <= b.bottom()) return *it;
  }
  return std::nullopt;
}

std::string LayoutEditing::describe(ItemRef item) const {
  switch (item.kind) {
    case ItemKind::Gauge: return "gauge '" + layout().gauges.at(item.index).module + "'";
    case ItemKind::Label: return "label '" + one_line(layout().labels.at(item.index).text) + "'";
    // Shapes have no name to show, so they are numbered from 1 for the reader.
    case ItemKind::Shape: return "shape " + std::to_string(item.index + 1);
  }
  return "";
}

std::vector<std::string> LayoutEditing::unplaced(const std::vector<std::string>& found) const {
  std::vector<std::string> out;
  for (const std::string& m : found)
    if (!layout().find(m)) out.push_back(m);
  return out;
}

// ---- The selection.

void LayoutEditing::sort_selection() {
  // std::unique drops only neighbouring duplicates, so the sort must come first. remove_selection
  // also relies on this order when it works from the back.
  std::sort(selection_.begin(), selection_.end());
  selection_.erase(std::unique(selection_.begin(), selection_.end()), selection_.end());
}

bool LayoutEditing::selected(ItemRef item) const {
  return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

void LayoutEditing::select(ItemRef item) { selection_ = {item}; }

void LayoutEditing::toggle(ItemRef item) {
  if (auto at = std::find(selection_.begin(), selection_.end(), item); at != selection_.end()) selection_.erase(at);
  else selection_.push_back(item);
  // A newly added item was put at the end and has to be brought into its place.
  sort_selection();
}

// Borders that touch the band count as inside. The band needs a width and height of zero or more:
// one drawn backwards, with a negative size, selects nothing.
void LayoutEditing::select_within(const Box& band) {
  selection_.clear();
  for (ItemRef r : items()) {
    const Box b = box(r);
    if (b.x >= band.x && b.y >= band.y && b.right() <= band.right() && b.bottom() <= band.bottom()) selection_.push_back(r);
  }
}

void LayoutEditing::select_all() { selection_ = items(); }
void LayoutEditing::clear_selection() { selection_.clear(); }

// ---- Edits.

void LayoutEditing::move_item(LayoutEdit& edit, const Layout& from, ItemRef item, double dx, double dy) const {
  // The values written are absolute, the position in `from` plus the shift, so repeated calls
  // during a drag do not add up.
  switch (item.kind) {
    case ItemKind::Gauge: {
      const GaugePlacement& g = from.gauges.at(item.index);
      edit.set(item, "x", g.x + dx).set(item, "y", g.y + dy);
      break;
    }
    case ItemKind::Label: {
      const PanelLabel& l = from.labels.at(item.index);
      edit.set(item, "x", l.x + dx).set(item, "y", l.y + dy);
      break;
    }
    case ItemKind::Shape: {
      const PanelShape& s = from.shapes.at(item.index);
      edit.set(item, "x", s.x + dx).set(item, "y", s.y + dy);
      // Both ends must take the same shift, or the line would stretch instead of moving.
      if (s.kind == PanelShape::Kind::Line) edit.set(item, "x2", s.x2 + dx).set(item, "y2", s.y2 + dy);
      break;
    }
  }
}

void LayoutEditing::gauge_width(LayoutEdit& edit, const Layout& from, ItemRef gauge, double width) const {
  const GaugePlacement& g = from.gauges.at(gauge.index);
  // A width in millimetres is rounded to tenths: 100 pixels at 3 pixels per millimetre are written
  // as 33.3. The width on the panel can therefore differ slightly from the one asked for.
  if (g.width_mm) edit.set(gauge, "width_mm", std::round(width / from.pixels_per_mm * 10) / 10);
  else edit.set(gauge, "width", width);
}

void LayoutEditing::place_item(LayoutEdit& edit, const Layout& from, ItemRef item, const Box& to) const {
  const Box was = box_in(from, item);
  switch (item.kind) {
    case ItemKind::Gauge: {
      const GaugePlacement& g = from.gauges.at(item.index);
      edit.set(item, "x", to.x).set(item, "y", to.y);
      // An unchanged width is not written, so a mere change of position neither adds a width to
      // the entry nor rounds the one it has.
      if (to.width != was.width) gauge_width(edit, from, item, to.width);
      // Without a height of its own the gauge gets it from its width, and writing one here would
      // end that.
      if (g.height) edit.set(item, "height", to.height);
      break;
    }
    case ItemKind::Label: {
      PanelLabel l = from.labels.at(item.index);
      l.size = to.height;
      // The entry stores the anchor, not the box's left edge, and the text's width depends on the
      // new size, so a resized copy is measured. A right-aligned label 60 wide with its box at 40
      // gets x 100.
      edit.set(item, "x", to.x + label_width(l) * anchor_of(l.align)).set(item, "y", to.y);
      if (to.height != was.height) edit.set(item, "size", to.height);
      break;
    }
    case ItemKind::Shape: {
      const PanelShape& s = from.shapes.at(item.index);
      if (s.kind != PanelShape::Kind::Line) {
        edit.set(item, "x", to.x).set(item, "y", to.y).set(item, "width", to.width).set(item, "height", to.height);
        break;
      }
      // A line's ends keep their places within its box.
      auto map = [](double v, double from0, double from_size, double to0, double to_size) {
        // A box without extent on this axis has no proportions to keep, so the point is only
        // shifted, which also avoids dividing by zero.
        return from_size > 0 ? to0 + (v - from0) / from_size * to_size : to0 + (v - from0);
      };
      // An end at 30 in a box from 10 to 30 goes to 50 when the box becomes 10 to 50. Each end is
      // mapped by itself, so a line drawn from right to left stays so.
      edit.set(item, "x", map(s.x, was.x, was.width, to.x, to.width))
          .set(item, "y", map(s.y, was.y, was.height, to.y, to.height))
          .set(item, "x2", map(s.x2, was.x, was.width, to.x, to.width))
          .set(item, "y2", map(s.y2, was.y, was.height, to.y, to.height));
      break;
    }
  }
}

EditResult LayoutEditing::commit(const LayoutEdit& edit, std::vector<ItemRef> selection_after) {
  // A drag still open becomes its own step first; otherwise its changes would be swallowed by the
  // snapshot taken below.
  end_drag();
  // Nothing to apply, as when items are already evenly spread: no step is recorded and
  // selection_after is ignored.
  if (edit.empty()) return {};
  State before{document_.text(), selection_};
  // On refusal the function leaves before the selection and the undo history are touched.
  if (std::string refused = document_.apply(edit); !refused.empty()) return {refused, {}};
  selection_ = std::move(selection_after);
  sort_selection();
  // An edit that leaves the text as it was adds no step and keeps the redo steps, though the new
  // selection still holds.
  if (document_.text() != before.text) {
    undo_.push_back({std::move(before), {document_.text(), selection_}});
    redo_.clear();
  }
  return {};
}

EditResult LayoutEditing::nudge(double dx, double dy) {
  if (selection_.empty()) return {"nothing is selected", {}};
  LayoutEdit edit;
  // The moves go into one LayoutEdit, so they are applied, refused and undone together.
  for (ItemRef r : selection_) move_item(edit, layout(), r, dx, dy);
  return commit(edit);
}

EditResult LayoutEditing::align(Alignment alignment) {
  if (selection_.empty()) return {"nothing is selected", {}};
  Box to{0, 0, layout().width, layout().height};
  if (selection_.size() >= 2) {
    // Starts from a real item, since an empty Box would pull the bounds to the panel's origin.
    to = box(selection_.front());
    for (ItemRef r : selection_) to = union_of(to, box(r));
  }
  LayoutEdit edit;
  for (ItemRef r : selection_) {
    const Box b = box(r);
    double dx = 0, dy = 0;
    switch (alignment) {
      case Alignment::Left: dx = to.x - b.x; break;
      case Alignment::CentreX: dx = to.centre_x() - b.centre_x(); break;
      case Alignment::Right: dx = to.right() - b.right(); break;
      case Alignment::Top: dy = to.y - b.y; break;
      case Alignment::CentreY: dy = to.centre_y() - b.centre_y(); break;
      case Alignment::Bottom: dy = to.bottom() - b.bottom(); break;
    }
    move_item(edit, layout(), r, std::round(dx), std::round(dy));
  }
  return commit(edit);
}

EditResult LayoutEditing::distribute(Spread spread) {
  if (selection_.size() < 3) return {"distributing needs three or more items selected", {}};
  const bool across = spread == Spread::Horizontally;
  std::vector<std::pair<ItemRef, Box>> order;
  for (ItemRef r : selection_) order.emplace_back(r, box(r));
  // Ordered by centre rather than by near edge; items with equal centres keep their order in the
  // selection.
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    return across ? a.second.centre_x() < b.second.centre_x() : a.second.centre_y() < b.second.centre_y();
  });
  auto start = [&](const Box& b) { return across ? b.x : b.y; };
  auto size = [&](const Box& b) { return across ? b.width : b.height; };
  const double first = start(order.front().second);
  const double span = start(order.back().second) + size(order.back().second) - first;
  double sizes = 0;
  for (const auto& [r, b] : order) sizes += size(b);
  // Three items 20 wide at 0, 30 and 100 span 120, which leaves 60 for two gaps of 30, so the
  // middle one goes to 50. When the items need more than the span the gap is negative and they
  // overlap evenly.
  const double gap = (span - sizes) / double(order.size() - 1);
  LayoutEdit edit;
  double at = first;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& [r, b] = order[i];
    // The last item is given no shift, so that rounding cannot move it.
    const double d = i + 1 == order.size() ? 0 : std::round(at) - start(b);
    if (i > 0 && d != 0) move_item(edit, layout(), r, across ? d : 0, across ? 0 : d);
    // The running position stays unrounded, so the rounding of one item is not carried over to the
    // next.
    at += size(b) + gap;
  }
  return commit(edit);
}

EditResult LayoutEditing::remove_selection() {
  if (selection_.empty()) return {"nothing is selected", {}};
  LayoutEdit edit;
  // From the last, so that the indices of those still to go stay as they are.
  for (auto it = selection_.rbegin(); it != selection_.rend(); ++it) edit.remove(*it);
  // The removed items' indices would now name others or nothing, so the selection is emptied.
  return commit(edit, {});
}

EditResult LayoutEditing::add_gauge(const std::string& module, double x, double y) {
  std::vector<std::pair<std::string, FieldValue>> fields{{"module", module}, {"x", std::round(x)}, {"y", std::round(y)}};
  // An appended gauge takes the next free index, so this count is also the index that commit
  // selects once the edit is accepted.
  const size_t n = layout().gauges.size();
  // A width written as the file's gauges write theirs.
  if (n > 0) {
    const ModuleProportions p = proportions(module);
    const ItemRef last{ItemKind::Gauge, n - 1};
    // At 3 pixels per millimetre a module 40 mm wide gets a width of 120, or a width_mm of 40. If
    // the last gauge gives neither key, none is written.
    if (document_.value(last, "width")) fields.emplace_back("width", std::round(p.default_width_mm * layout().pixels_per_mm));
    else if (document_.value(last, "width_mm")) fields.emplace_back("width_mm", p.default_width_mm);
  }
  return commit(LayoutEdit().append(ItemKind::Gauge, std::move(fields)), {{ItemKind::Gauge, n}});
}

EditResult LayoutEditing::add_label(const std::string& text, double x, double y, std::optional<double> size) {
  std::vector<std::pair<std::string, FieldValue>> fields{{"text", text}, {"x", std::round(x)}, {"y", std::round(y)}};
  const size_t n = layout().labels.size();
  // Written in the last label's size, colour and alignment.
  const std::optional<ItemRef> last = n > 0 ? std::optional(ItemRef{ItemKind::Label, n - 1}) : std::nullopt;
  // A size passed in wins over the last label's.
  if (size) fields.emplace_back("size", *size);
  else if (last && document_.value(*last, "size")) fields.emplace_back("size", *document_.value(*last, "size"));
  for (const char* key : {"colour", "align"})
    if (last && document_.value(*last, key)) fields.emplace_back(key, *document_.value(*last, key));
  return commit(LayoutEdit().append(ItemKind::Label, std::move(fields)), {{ItemKind::Label, n}});
}

EditResult LayoutEditing::add_plate(const Box& box) {
  std::vector<std::pair<std::string, FieldValue>> fields{{"kind", std::string("rect")},
                                                         {"x", std::round(box.x)},
                                                         {"y", std::round(box.y)},
                                                         {"width", std::round(box.width)},
                                                         {"height", std::round(box.height)}};
  const size_t n = layout().shapes.size();
  // Coloured and rounded as the last plate is.
  std::optional<ItemRef> like;
  // Runs to the end without stopping, so the last rectangle is the one copied.
  for (size_t i = 0; i < n; ++i)
    if (layout().shapes[i].kind == PanelShape::Kind::Rect) like = ItemRef{ItemKind::Shape, i};
  fields.emplace_back("colour", like ? *document_.value(*like, "colour") : FieldValue(std::string(NewPlateColour)));
  if (like && document_.value(*like, "radius")) fields.emplace_back("radius", *document_.value(*like, "radius"));
  return commit(LayoutEdit().append(ItemKind::Shape, std::move(fields)), {{ItemKind::Shape, n}});
}

EditResult LayoutEditing::set_value(ItemRef item, const std::string& key, FieldValue value) {
  return commit(LayoutEdit().set(item, key, std::move(value)));
}

EditResult LayoutEditing::set_panel_size(double width, double height) {
  // Both sizes in one edit make a single step of undo, and no panel with only one of them changed
  // is ever applied.
  return commit(LayoutEdit().set_panel("width", width).set_panel("height", height));
}

EditResult LayoutEditing::set_gauge_width(ItemRef gauge, double width) {
  // Checked here because gauge_width would throw on a bad index; the caller gets a refusal
  // instead.
  if (gauge.kind != ItemKind::Gauge || gauge.index >= layout().gauges.size()) return {"no such gauge", {}};
  LayoutEdit edit;
  gauge_width(edit, layout(), gauge, width);
  return commit(edit);
}

EditResult LayoutEditing::set_gauge_height(ItemRef gauge, std::optional<double> height) {
  if (gauge.kind != ItemKind::Gauge || gauge.index >= layout().gauges.size()) return {"no such gauge", {}};
  return commit(height ? LayoutEdit().set(gauge, "height", *height) : LayoutEdit().remove_key(gauge, "height"));
}

// ---- Dragging.

EditResult LayoutEditing::drag_move(double dx, double dy, const Snapping& snapping) {
  if (selection_.empty()) return {"nothing is selected", {}};
  // Only the first call of a drag takes the snapshot. Later calls measure from it, so dx and dy
  // are totals since the start, and neither rounding nor snapping builds up between mouse moves.
  if (!drag_) drag_ = Drag{{document_.text(), selection_}, layout()};
  const Layout& from = drag_->layout;
  Box moving = box_in(from, selection_.front());
  for (ItemRef r : selection_) moving = union_of(moving, box_in(from, r));
  dx = std::round(dx);
  dy = std::round(dy);

  std::vector<Target> xs, ys;
  if (snapping.items) {
    const Box panel{0, 0, from.width, from.height};
    auto add = [&](const Box& b) {
      for (double x : {b.x, b.centre_x(), b.right()}) xs.push_back({x, b});
      for (double y : {b.y, b.centre_y(), b.bottom()}) ys.push_back({y, b});
    };
    add(panel);
    // Selected items move along and are no targets; otherwise the selection would snap back to its
    // own starting place.
    for (ItemRef r : items())
      if (!selected(r)) add(box_in(from, r));
  }
  // Where the pointer alone would put the selection; its edges and centres are tested for snapping
  // here.
  Box m{moving.x + dx, moving.y + dy, moving.width, moving.height};
  const std::optional<Snapped> sx = snap_to({m.x, m.centre_x(), m.right()}, xs, snapping.tolerance);
  const std::optional<Snapped> sy = snap_to({m.y, m.centre_y(), m.bottom()}, ys, snapping.tolerance);
  // Each axis snaps by itself, and an item within the tolerance goes before the grid. The grid
  // takes the left edge of the selection's bounds, not that of each item.
  if (sx) dx += sx->shift;
  else if (snapping.grid) dx += to_grid(m.x, snapping.grid_size);
  if (sy) dy += sy->shift;
  else if (snapping.grid) dy += to_grid(m.y, snapping.grid_size);
  // Taken again with the snapped shift, so that the guides reach the items where they end up.
  m = {moving.x + dx, moving.y + dy, moving.width, moving.height};

  EditResult result;
  if (sx) add_guides(result.guides, Guide::Axis::Vertical, sx->targets, m);
  if (sy) add_guides(result.guides, Guide::Axis::Horizontal, sy->targets, m);
  LayoutEdit edit;
  for (ItemRef r : selection_) {
    // The rounding is done on the box because a label's x may be its centre or right edge. A
    // corner at 10.4 moved by 5 lands on 15, a shift of 4.6.
    const Box b = box_in(from, r);
    // Whole panel pixels: the item's new corner rounded.
    move_item(edit, from, r, std::round(b.x + dx) - b.x, std::round(b.y + dy) - b.y);
  }
  // Applied directly, since commit would end the drag and record a step for each mouse move.
  result.refused = document_.apply(edit);
  if (!result.made()) result.guides.clear();
  return result;
}

EditResult LayoutEditing::drag_resize(ItemRef item, Corner corner, double dx, double dy, const Snapping& snapping) {
  const std::vector<ItemRef> all = items();
  // Comes before the drag is opened, so that an unknown item leaves no drag behind, and before the
  // unchecked indexing below.
  if (std::find(all.begin(), all.end(), item) == all.end()) return {"no such item", {}};
  if (!drag_) drag_ = Drag{{document_.text(), selection_}, layout()};
  const Layout& from = drag_->layout;
  const Box was = box_in(from, item);
  // The sign says whether moving right or down makes the item larger. Pulling a left corner by -20
  // turns a width of 100 into 120.
  const double sx = corner == Corner::TopRight || corner == Corner::BottomRight ? 1 : -1;
  const double sy = corner == Corner::BottomLeft || corner == Corner::BottomRight ? 1 : -1;
  // The edges opposite the dragged corner, which stay where they are.
  const double fixed_x = sx > 0 ? was.x : was.right(), fixed_y = sy > 0 ? was.y : was.bottom();
  const bool proportional = item.kind == ItemKind::Label || (item.kind == ItemKind::Gauge && !from.gauges[item.index].height);
  const double aspect = was.width > 0 ? was.height / was.width : 1;

  std::vector<Target> xs, ys;
  if (snapping.items) {
    auto add = [&](const Box& b) {
      for (double x : {b.x, b.centre_x(), b.right()}) xs.push_back({x, b});
      for (double y : {b.y, b.centre_y(), b.bottom()}) ys.push_back({y, b});
    };
    add({0, 0, from.width, from.height});
    for (ItemRef r : all)
      if (r != item) add(box_in(from, r));
  }
  double w = std::round(was.width + sx * dx), h = std::round(was.height + sy * dy);
  // The moving edge snaps: to a target within the tolerance, else to the grid.
  auto snap_edge = [&](double& size, double fixed, double sign, const std::vector<Target>& targets) {
    // Snapping works on the edge's position, and the shift is turned back into a change of size.
    // With the right edge fixed at 200 and a width of 97, the left edge is at 103; a target at 100
    // shifts it by -3 and the width becomes 100.
    const double edge = fixed + sign * size;
    const std::optional<Snapped> s = snap_to({edge}, targets, snapping.tolerance);
    if (s) size += sign * s->shift;
    else if (snapping.grid) size += sign * to_grid(edge, snapping.grid_size);
    return s ? s->targets : std::vector<Target>{};
  };
  std::vector<Target> tx, ty;
  if (proportional) {
    // The axis with the larger pull leads, both measured as height. With an aspect of 0.5, a dx of
    // 30 counts as 15 and beats a dy of 10. Only the leading axis snaps, as the other size follows
    // from it.
    if (std::fabs(dx) * aspect >= std::fabs(dy)) {
      tx = snap_edge(w, fixed_x, sx, xs);
      // At least one pixel remains, so dragging the corner past the fixed edge does not turn the
      // item over.
      w = std::max(1.0, std::round(w));
      h = w * aspect;
    } else {
      ty = snap_edge(h, fixed_y, sy, ys);
      h = std::max(1.0, std::round(h));
      w = h / aspect;
      // Such a gauge is stored by its width alone, so the width is made whole and the height
      // worked out again from it.
      if (item.kind == ItemKind::Gauge) {
        w = std::max(1.0, std::round(w));
        h = w * aspect;
      }
    }
  } else {
    tx = snap_edge(w, fixed_x, sx, xs);
    ty = snap_edge(h, fixed_y, sy, ys);
    w = std::max(1.0, std::round(w));
    h = std::max(1.0, std::round(h));
  }
  // A label is stored by its letter height, so the width found above gives way to the text's
  // measured width at the rounded size.
  if (item.kind == ItemKind::Label) {
    PanelLabel l = from.labels[item.index];
    l.size = std::max(1.0, std::round(h));
    h = l.size;
    w = label_width(l);
  }
  // For a left or top corner the origin follows from the final size, so the opposite edge holds
  // its place to within rounding.
  const Box to{sx > 0 ? fixed_x : std::round(fixed_x - w), sy > 0 ? fixed_y : std::round(fixed_y - h), w, h};
  EditResult result;
  add_guides(result.guides, Guide::Axis::Vertical, tx, to);
  add_guides(result.guides, Guide::Axis::Horizontal, ty, to);
  LayoutEdit edit;
  place_item(edit, from, item, to);
  result.refused = document_.apply(edit);
  if (!result.made()) result.guides.clear();
  return result;
}

void LayoutEditing::end_drag() {
  if (!drag_) return;
  // A drag that ends where it began adds no step and leaves the redo steps alone.
  if (document_.text() != drag_->start.text) {
    undo_.push_back({std::move(drag_->start), {document_.text(), selection_}});
    redo_.clear();
  }
  drag_.reset();
}

void LayoutEditing::cancel_drag() {
  if (!drag_) return;
  // Brings back the text and the selection together and records nothing, so the undo and redo
  // steps stay as they were.
  restore(drag_->start);
  drag_.reset();
}

bool LayoutEditing::reload() {
  // Changes dragged so far become a step of their own, before the text is replaced by the file's.
  end_drag();
  State before{document_.text(), selection_};
  if (!document_.reload()) return false;
  const std::vector<ItemRef> all = items();
  // References are positions, so what goes is an index past the new end; one that still exists
  // stays selected even if the file now has another item there.
  std::erase_if(selection_, [&](ItemRef r) { return std::find(all.begin(), all.end(), r) == all.end(); });
  undo_.push_back({std::move(before), {document_.text(), selection_}});
  redo_.clear();
  return true;
}

// ---- Undo and redo.

void LayoutEditing::restore(const State& state) {
  // The saved selection's indices belong to this text, so both are always put back together.
  document_.replace_text(state.text);
  selection_ = state.selection;
}

bool LayoutEditing::undo() {
  // An open drag that changed something becomes the newest step, so undoing in the middle of a
  // drag takes back that drag.
  end_drag();
  if (undo_.empty()) return false;
  // The text is restored before the step is moved to redo_, as moving empties it.
  restore(undo_.back().before);
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return true;
}

bool LayoutEditing::redo() {
  // If an open drag changed something, ending it clears redo_, and the call then returns false.
  end_drag();
  if (redo_.empty()) return false;
  restore(redo_.back().after);
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return true;
}

}  // namespace panel
