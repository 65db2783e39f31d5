/*
 * Checks one element record against the module around it: callbacks, bitmaps, counts and lists.
 * The kind in the header decides which full record the header is read as, so the caller must first
 * have measured the record with the size given here for that kind. Pointers out of the record are
 * tested against the loaded image before they are followed. Problems go to the caller's list,
 * while findings and overruns are collected through the references in ModuleContents, which is why
 * a const module can still gather them.
 */
#include "element_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>

#include "host/evaluate/calibration.h"
#include "host/load/declaration_limits.h"
#include "host/load/hex_id.h"

namespace panel {

namespace {

using declaration_limits::MaxCalibrationRows;
using declaration_limits::MaxFailureRecords;
using declaration_limits::MaxHighlights;
using declaration_limits::MaxIconStates;
using declaration_limits::MaxStringChars;

// Gives size and alignment together, so the two cannot come from different record types.
template <class Record>
size_t size_of(size_t& align) {
  align = alignof(Record);
  return sizeof(Record);
}

// Six significant digits at most: 0.5 stays "0.5" and 1234567 becomes "1.23457e+06", which fits
// the buffer easily.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Messages count rows from 1, so index 0 is "row 1".
std::string row(size_t i) { return "row " + std::to_string(i + 1); }

// What a maker gets wrong in a calibration table, none of which the host
// refuses (it shows what such a table says): a row count beyond the table,
// values that turn back, rows listed against the needle's clockwise travel.
void check_calibration(const ModuleContents& module, const frame::NeedleElement* n, int index) {
  const std::string where = element_name(index);
  size_t rows = n->calibration_rows;
  if (const DataSymbols::Symbol* table = module.symbols.holding(n->calibration)) {
    // Counted from the declared pointer and not from the start of the object, since the pointer
    // may lead into the middle of an array: one to the third of ten rows leaves eight.
    const size_t held = (table->end - reinterpret_cast<uintptr_t>(n->calibration)) / sizeof(frame::NonlinearityTable);
    if (held < rows) {
      module.findings.push_back(where + ": its calibration declares " + std::to_string(rows) + " rows, but its table " +
                                table->name + " holds " + std::to_string(held));
      // From here on just the rows inside the object are read, so that neighbouring data is not
      // judged as calibration.
      rows = held;
    }
  }
  // The caller has shown that the declared rows are readable, and the count can only have shrunk
  // since. With no row or one row left, neither loop below runs.
  const std::span<const frame::NonlinearityTable> table(n->calibration, rows);
  int order = 0;  // +1 rising, -1 falling, from the first two rows that differ
  for (size_t i = 1; i < table.size(); ++i) {
    const double a = table[i - 1].value, b = table[i].value;
    // Equal or non-finite values neither set the order nor break it.
    if (!std::isfinite(a) || !std::isfinite(b) || a == b) continue;
    const int step = b > a ? 1 : -1;
    // For values 0, 10, 10, 5 the first pair sets the order to rising, the equal pair is passed
    // over, and the last pair falls: row 4 (value 5) does not rise from row 3 (value 10). The loop
    // stops at this first reversal.
    if (order == 0) order = step;
    else if (step != order) {
      module.findings.push_back(where + ": calibration " + row(i) + " (value " + number(b) + ") does not " +
                                (order > 0 ? "rise" : "fall") + " from " + row(i - 1) + " (value " + number(a) + ")");
      break;
    }
  }
  // Rows are joined turning clockwise: a table listed anticlockwise turns
  // most of a circle the wrong way between every two rows.
  size_t turns = 0, backward = 0;
  for (size_t i = 1; i < table.size(); ++i) {
    const frame::Point centre = n->header.position;
    const double from = Calibration::direction_deg(centre, {table[i - 1].x, table[i - 1].y});
    const double to = Calibration::direction_deg(centre, {table[i].x, table[i].y});
    const double turn = Calibration::wrap_deg(to - from);
    if (turn == 0.0) continue;  // the same direction: no turn, or a full one
    ++turns;
    // A clockwise turn of 330 degrees is the same as 30 anticlockwise, so anything above 180
    // counts as the shorter way back.
    if (turn > 180.0) ++backward;
  }
  // One forward turn is enough to keep this quiet, and a lone backward turn proves nothing,
  // because a scale of two rows may really sweep more than half a circle.
  if (turns >= 2 && backward == turns)
    module.findings.push_back(where + ": calibration rows 1 to " + std::to_string(table.size()) +
                              " run anticlockwise, against the scale's direction (rows are listed as the needle turns clockwise)");
}

void check_failure_list(const ModuleContents& module, const frame::ElementHeader* e, int index, const std::string& where,
                        std::vector<std::string>& out) {
  if (!e->failure_list) return;
  size_t i = 0;
  // The bound is inclusive: 256 records may stand before the terminator at index 256. Every break
  // leaves i within the bound, so a larger i means that no terminator was met.
  for (; i <= MaxFailureRecords; ++i) {
    // This comes before the readable test because memory past the list is often readable too, as
    // part of another object. The key is looked at only once the entry is known to be readable.
    if (module.past_its_object(e->failure_list, nth(e->failure_list, i))) {
      const bool ended = module.image.readable(nth(e->failure_list, i), sizeof(frame::FailureRecord),
                                               alignof(frame::FailureRecord)) &&
                         e->failure_list[i].key == 0;
      module.overruns.push_back({"the failure list of " + element_name(index),
                                 reinterpret_cast<uintptr_t>(nth(e->failure_list, i)), ended});
      return;
    }
    // Where the symbols are unknown, this test is what keeps the walk inside the image.
    if (!module.image.readable(nth(e->failure_list, i), sizeof(frame::FailureRecord), alignof(frame::FailureRecord))) {
      out.push_back(where + ": its failure list lies outside the module");
      break;
    }
    if (e->failure_list[i].key == 0) break;
    // The unsigned cast lets one comparison catch values below zero as well. An unknown action
    // does not end the walk, since only a zero key does.
    if (uint32_t(e->failure_list[i].action) > 3)
      out.push_back(where + ": failure key " + std::to_string(e->failure_list[i].key) + " has unknown action " +
                    std::to_string(uint32_t(e->failure_list[i].action)));
  }
  if (i > MaxFailureRecords) out.push_back(where + ": its failure list is not ended");
}

}  // namespace

std::string element_name(int index) { return "element " + std::to_string(index); }

// An entry in a gap between objects has no holder, which differs from the list's object and so
// counts as past it. When the list itself has no known object the answer is false.
bool ModuleContents::past_its_object(const void* list, const void* entry) const {
  const DataSymbols::Symbol* object = symbols.holding(list);
  return object && symbols.holding(entry) != object;
}

size_t element_record_size(frame::ElementKind kind, size_t& align) {
  // Set first so that the caller has a usable alignment even for an unknown kind, which matches no
  // case and falls through to 0.
  align = 1;
  switch (kind) {
    case frame::ElementKind::StaticImage: return size_of<frame::StaticImageElement>(align);
    case frame::ElementKind::Needle: return size_of<frame::NeedleElement>(align);
    case frame::ElementKind::String: return size_of<frame::StringElement>(align);
    case frame::ElementKind::Icon: return size_of<frame::IconElement>(align);
    case frame::ElementKind::MovingImage: return size_of<frame::MovingImageElement>(align);
  }
  return 0;
}

void check_element(const ModuleContents& module, frame::ElementHeader* e, int index, const std::string& where,
                   std::vector<std::string>& out) {
  auto code_or_null = [&](const void* fn, const char* what) {
    if (fn != nullptr && !module.image.executable(fn)) out.push_back(where + ": its " + what + " is not code of the module");
  };
  // Ids are reckoned in 64 bits: an icon's states or a moving image's
  // window past the last 32-bit id name no bitmap the module can carry.
  auto needs_bitmap = [&](int64_t id) -> const Bitmap* {
    const Bitmap* b = module.record.bitmap_at(id);
    // A malformed bitmap was already reported when it was read, so it is not also called missing.
    // The range test keeps a wide id from matching by its low half: 0x100000001 would narrow to 1.
    if (!b && !(id == int32_t(id) && module.malformed.count(int32_t(id))))
      out.push_back(where + " names bitmap " + hex_id(id) + ", which the module does not carry");
    return b;
  };
  switch (e->kind) {
    case frame::ElementKind::StaticImage: needs_bitmap(e->resource_id); break;
    case frame::ElementKind::Needle: {
      auto* n = reinterpret_cast<frame::NeedleElement*>(e);
      needs_bitmap(e->resource_id);
      code_or_null(reinterpret_cast<const void*>(n->callback.element), "callback");
      // The order matters: the count is bounded before it is multiplied into a byte size, and the
      // whole table is proved readable before check_calibration reads a row.
      if (n->calibration_rows == 0 || n->calibration_rows > MaxCalibrationRows)
        out.push_back(where + ": calibration of " + std::to_string(n->calibration_rows) + " rows");
      else if (!module.image.readable(n->calibration, sizeof(frame::NonlinearityTable) * n->calibration_rows,
                                      alignof(frame::NonlinearityTable)))
        out.push_back(where + ": its calibration table lies outside the module");
      else check_calibration(module, n, index);
      break;
    }
    case frame::ElementKind::String: {
      auto* s = reinterpret_cast<frame::StringElement*>(e);
      code_or_null(reinterpret_cast<const void*>(s->callback.element), "callback");
      if (s->max_chars == 0 || s->max_chars > MaxStringChars)
        out.push_back(where + ": a text length of " + std::to_string(s->max_chars) + " characters");
      if (s->box.width <= 0 || s->box.height <= 0 || s->box.width > 8192 || s->box.height > 8192)
        out.push_back(where + ": a text box of " + std::to_string(s->box.width) + " x " + std::to_string(s->box.height));
      // The search stays within the fixed array, so a name that fills it without a zero is
      // reported and not read beyond.
      if (std::find(std::begin(s->font_face), std::end(s->font_face), '\0') == std::end(s->font_face))
        out.push_back(where + ": its font name is not ended");
      if (s->highlights) {
        size_t i = 0;
        // A zero selection_id ends the list, and as many as 256 ranges may stand before it.
        for (; i <= MaxHighlights; ++i) {
          if (!module.image.readable(nth(s->highlights, i), sizeof(frame::HighlightRange), alignof(frame::HighlightRange))) {
            out.push_back(where + ": its highlight list lies outside the module");
            break;
          }
          if (s->highlights[i].selection_id == 0) break;
        }
        if (i > MaxHighlights) out.push_back(where + ": its highlight list is not ended");
      }
      break;
    }
    case frame::ElementKind::Icon: {
      auto* icon = reinterpret_cast<frame::IconElement*>(e);
      code_or_null(reinterpret_cast<const void*>(icon->callback.element), "callback");
      // The count is bounded before it drives the loop below. The break leaves only the switch, so
      // the failure list is still checked.
      if (icon->state_count == 0 || icon->state_count > MaxIconStates) {
        out.push_back(where + ": an icon of " + std::to_string(icon->state_count) + " states");
        break;
      }
      const Bitmap* first = nullptr;
      for (uint32_t i = 0; i < icon->state_count; ++i) {
        // Widened before adding, because resource id 2147483647 plus state 1 would overflow 32
        // bits.
        const Bitmap* b = needs_bitmap(int64_t(e->resource_id) + i);
        if (b && first && (b->width != first->width || b->height != first->height))
          out.push_back(where + ": state bitmaps " + hex_id(e->resource_id) + " and " + hex_id(int64_t(e->resource_id) + i) +
                        " differ in size");
        // Sizes are compared with the first bitmap actually found, so a missing one is reported as
        // missing and takes no part in the comparison.
        if (!first) first = b;
      }
      break;
    }
    case frame::ElementKind::MovingImage: {
      auto* m = reinterpret_cast<frame::MovingImageElement*>(e);
      code_or_null(reinterpret_cast<const void*>(m->x.callback.element), "x axis callback");
      code_or_null(reinterpret_cast<const void*>(m->y.callback.element), "y axis callback");
      const Bitmap* strip = needs_bitmap(e->resource_id);
      const int64_t window_id = int64_t(e->resource_id) + frame::MovingImageMaskOffset;
      const Bitmap* mask = needs_bitmap(window_id);
      // A window exactly as large as its strip is accepted, and the sizes are compared only when
      // both bitmaps were found.
      if (strip && mask && (mask->width > strip->width || mask->height > strip->height))
        out.push_back(where + ": its window " + hex_id(window_id) + " is larger than its strip " + hex_id(e->resource_id));
      break;
    }
  }
  // Failure lists belong to the common header, so this runs for every kind, also after problems
  // above.
  check_failure_list(module, e, index, where, out);
}

}  // namespace panel
