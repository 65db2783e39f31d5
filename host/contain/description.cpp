/*
 * Carries what a worker found in a module across a process boundary as bytes, and judges it on
 * arrival. In the worker, describe flattens an opened module into a ModuleDescription and
 * write_description lays it out field by field. In the host, read_description rebuilds the struct,
 * refusing bytes that are malformed or beyond its size bounds, and check_description then tests
 * what the values mean against the bitmaps the host read itself. Writer and reader share one
 * unlabelled field order, so a field added, moved or resized in one must change in the other,
 * along with the byte sizes the counts are tested with.
 */
#include "description.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/contain/protocol.h"
#include "host/evaluate/bounded_log.h"
#include "host/load/declaration_limits.h"
#include "host/load/module_file.h"
#include "host/load/regular_file.h"

namespace panel::contain {

namespace {

// The same bounds a module file is held to when its declarations are walked.
using declaration_limits::MaxCalibrationRows;
using declaration_limits::MaxElements;
using declaration_limits::MaxFailureRecords;
using declaration_limits::MaxHighlights;
using declaration_limits::MaxIconStates;
using declaration_limits::MaxNameLength;
using declaration_limits::MaxStringChars;
constexpr size_t MaxDeclaredMouseAreas = declaration_limits::MaxMouseAreas;
// The bound holds for width and height separately, in check_description: 8192 passes, while 8193,
// 0 and negative sizes are refused.
constexpr int32_t MaxTextBox = 8192;
constexpr uint32_t DescriptionMagic = 0x44534331;  // "DSC1"

// The bytes an element takes at least on the wire, so that a count is
// never believed beyond what the message can hold.
constexpr size_t MinElementBytes = 88;
// The terms follow the order in which write_description puts an area: kind, box, cursor, help id,
// mouse flags, key event and the function byte, 37 bytes together. With 100 bytes left, a message
// can hold no more than two areas.
constexpr size_t MouseAreaBytes = 4 + 16 + 4 + 4 + 4 + 4 + 1;

}  // namespace

// Needs a module whose walk found no problem: elements() and descriptions() are read with the same
// index, and the highlight and failure lists are followed to their end marks with no limit of
// their own. It leaves problems and trial_findings empty.
ModuleDescription describe(const ModuleFile& module) {
  ModuleDescription d;
  d.gauge_name = module.gauge_name();
  d.header_version = module.header_version();
  d.default_width_mm = module.default_width_mm();
  for (size_t i = 0; i < module.elements().size(); ++i) {
    const frame::ElementHeader& e = *module.elements()[i].element;
    // The row and highlight counts stay 0 here and are filled in below only for the kinds that
    // have them.
    DescribedElement de{.element = module.descriptions()[i], .failures = {}, .tokens = {}};
    // The header is read as the start of the larger record its kind names, so the kind has to be
    // tested before each of these casts.
    if (e.kind == frame::ElementKind::Needle) de.calibration_rows = reinterpret_cast<const frame::NeedleElement&>(e).calibration_rows;
    switch (e.kind) {
      case frame::ElementKind::StaticImage: break;
      case frame::ElementKind::Needle: de.tokens = {reinterpret_cast<const frame::NeedleElement&>(e).variable.token}; break;
      case frame::ElementKind::Icon: de.tokens = {reinterpret_cast<const frame::IconElement&>(e).variable.token}; break;
      case frame::ElementKind::String:
        // Slots keep their record order and an unbound one stays as token 0, so positions still
        // tell which variable is meant. read_description refuses an element with more than
        // MaxElementTokens of them.
        for (const frame::ModuleVar& v : reinterpret_cast<const frame::StringElement&>(e).variables) de.tokens.push_back(v.token);
        break;
      case frame::ElementKind::MovingImage: {
        const auto& m = reinterpret_cast<const frame::MovingImageElement&>(e);
        // The x token comes before the y token, and the order is all that tells them apart later.
        de.tokens = {m.x.variable.token, m.y.variable.token};
        break;
      }
    }
    if (e.kind == frame::ElementKind::String) {
      const auto& s = reinterpret_cast<const frame::StringElement&>(e);
      // A null list counts as 0, and the closing entry with id 0 is not counted: ids 5, 7, 0 give
      // 2.
      for (const frame::HighlightRange* h = s.highlights; h && h->selection_id != 0; ++h) ++de.highlight_count;
    }
    // The closing record with key 0 is left out, which is why check_description can treat a
    // received key of 0 as a problem.
    for (const frame::FailureRecord* f = e.failure_list; f && f->key != 0; ++f)
      de.failures.push_back({f->key, uint32_t(f->action)});
    d.elements.push_back(std::move(de));
  }
  d.bound_tokens = module.bound_tokens();
  d.mouse_areas = module.declared_mouse_areas();
  d.findings = module.findings();
  // The reader refuses a whole message with more findings than this, so the surplus is dropped
  // here rather than losing the description.
  if (d.findings.size() > MaxDescribedFindings) d.findings.resize(MaxDescribedFindings);
  return d;
}

// Applies no bounds itself. A description with more problems, tokens or areas than the reader
// allows is written in full and then refused on arrival.
void write_description(std::string& out, const ModuleDescription& d) {
  ByteWriter w(out);
  w.put(DescriptionMagic);
  w.put(uint32_t(d.problems.size()));
  for (const std::string& p : d.problems) w.put_string(p);
  w.put_string(d.gauge_name);
  w.put(d.header_version);
  w.put(d.default_width_mm);
  w.put(uint32_t(d.elements.size()));
  for (const DescribedElement& de : d.elements) {
    const ElementDescription& e = de.element;
    // Index, parent and kind are cast to int32_t because the reader fetches exactly that type for
    // each; the width in the struct may differ.
    w.put(int32_t(e.index));
    w.put(int32_t(e.parent));
    w.put(int32_t(e.kind));
    w.put(e.position);
    w.put(e.pivot);
    w.put(e.image_flags);
    w.put(e.resource_id);
    w.put(e.state_count);
    w.put(e.string.box);
    w.put(e.string.foreground_rgb);
    w.put(e.string.background_rgb);
    w.put(e.string.highlight_rgb);
    w.put_string(e.string.font_face);
    w.put(e.string.font_weight);
    w.put(e.string.draw_text_flags);
    w.put(e.string.max_chars);
    w.put(de.calibration_rows);
    w.put(de.highlight_count);
    w.put(uint32_t(de.failures.size()));
    for (const DescribedFailure& f : de.failures) {
      w.put(f.key);
      w.put(f.action);
    }
  }
  w.put(uint32_t(d.bound_tokens.size()));
  for (uint32_t t : d.bound_tokens) w.put(t);
  w.put(uint32_t(d.mouse_areas.size()));
  for (const DeclaredMouseArea& a : d.mouse_areas) {
    w.put(int32_t(a.kind));
    w.put(a.box);
    w.put(int32_t(a.cursor));
    w.put(a.help_id);
    w.put(a.mouse_flags);
    w.put(a.key_event);
    // Sent as one byte holding 0 or 1; the reader refuses other values.
    w.put(uint8_t(a.has_function));
  }
  // Both lists are written with their own count even when empty, since the reader expects two
  // lists in this order.
  for (const auto* findings : {&d.findings, &d.trial_findings}) {
    w.put(uint32_t(findings->size()));
    for (const std::string& f : *findings) w.put_string(f);
  }
  // The tokens follow in a second pass over the elements, without an index or a count of elements.
  // The reader matches them by position to the elements it has already rebuilt.
  for (const DescribedElement& de : d.elements) {
    w.put(uint32_t(de.tokens.size()));
    for (uint32_t t : de.tokens) w.put(t);
  }
}

// On false, the output may be partly filled and must not be used. True means only that the layout
// and bounds hold; kinds, parents and ids are still unproven until check_description has run. A
// description that carries problems must still have all later fields on the wire, as empty strings
// and zero counts.
bool read_description(std::string_view bytes, ModuleDescription& d) {
  // Clears what an earlier read left, because the lists below are appended to.
  d = {};
  ByteReader r(bytes);
  uint32_t magic = 0, n = 0;
  if (!r.get(magic) || magic != DescriptionMagic) return false;
  if (!r.get_count(n, 4) || n > MaxDescribedProblems) return false;
  for (uint32_t i = 0; i < n; ++i) {
    std::string p;
    if (!r.get_string(p)) return false;
    // An overlong problem is shortened, not refused, so the reason a worker stopped still reaches
    // the user.
    if (p.size() > MaxProblemLength) p.resize(MaxProblemLength);
    d.problems.push_back(one_line(p));
  }
  // A name of exactly MaxNameLength is let through here so that check_description can report it as
  // unreadable; a longer one fails the whole read.
  if (!r.get_string(d.gauge_name) || d.gauge_name.size() > MaxNameLength) return false;
  if (!r.get(d.header_version) || !r.get(d.default_width_mm)) return false;
  // One more element than a module may have is read, so that the check can say so.
  if (!r.get_count(n, MinElementBytes) || n > MaxElements + 1) return false;
  // The count has been bounded just above, so this reservation cannot grow with whatever number
  // the message claims.
  d.elements.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    DescribedElement de;
    ElementDescription& e = de.element;
    int32_t index = 0, parent = 0, kind = 0;
    uint32_t failures = 0;
    // The reads run in the writer's order. Each failure record takes 8 bytes, a key and an action.
    // One record more than the maximum is accepted, as is a font name of full length, so that the
    // check can name the fault instead of the read failing without a message.
    if (!r.get(index) || !r.get(parent) || !r.get(kind) || !r.get(e.position) || !r.get(e.pivot) || !r.get(e.image_flags) ||
        !r.get(e.resource_id) || !r.get(e.state_count) || !r.get(e.string.box) || !r.get(e.string.foreground_rgb) ||
        !r.get(e.string.background_rgb) || !r.get(e.string.highlight_rgb) || !r.get_string(e.string.font_face) ||
        e.string.font_face.size() > frame::FontNameLength || !r.get(e.string.font_weight) ||
        !r.get(e.string.draw_text_flags) || !r.get(e.string.max_chars) || !r.get(de.calibration_rows) ||
        !r.get(de.highlight_count) || !r.get_count(failures, 8) || failures > MaxFailureRecords + 1)
      return false;
    e.index = index;
    e.parent = parent;
    // The number is taken as it came and may match no enumerator; check_description refuses such a
    // kind in its first switch.
    e.kind = frame::ElementKind(kind);
    for (uint32_t f = 0; f < failures; ++f) {
      DescribedFailure df;
      if (!r.get(df.key) || !r.get(df.action)) return false;
      de.failures.push_back(df);
    }
    d.elements.push_back(std::move(de));
  }
  if (!r.get_count(n, 4) || n > MaxDescribedTokens) return false;
  d.bound_tokens.resize(n);
  for (uint32_t& t : d.bound_tokens)
    if (!r.get(t)) return false;
  if (!r.get_count(n, MouseAreaBytes) || n > MaxDeclaredMouseAreas) return false;
  for (uint32_t i = 0; i < n; ++i) {
    DeclaredMouseArea a;
    int32_t kind = 0, cursor = 0;
    uint8_t has_function = 0;
    // A function byte above 1 is refused, so each accepted area has one possible encoding of that
    // flag.
    if (!r.get(kind) || !r.get(a.box) || !r.get(cursor) || !r.get(a.help_id) || !r.get(a.mouse_flags) || !r.get(a.key_event) ||
        !r.get(has_function) || has_function > 1)
      return false;
    a.kind = frame::MouseAreaKind(kind);
    a.cursor = frame::Cursor(cursor);
    a.has_function = has_function != 0;
    d.mouse_areas.push_back(a);
  }
  // Findings are told to a maker's terminal: bounded and made printable.
  for (auto* findings : {&d.findings, &d.trial_findings}) {
    if (!r.get_count(n, 4) || n > MaxDescribedFindings) return false;
    for (uint32_t i = 0; i < n; ++i) {
      std::string f;
      if (!r.get_string(f)) return false;
      findings->push_back(printable(f, MaxProblemLength));
    }
  }
  // Relies on d.elements having been filled above: one token list is expected for each element, in
  // the same order.
  for (DescribedElement& de : d.elements) {
    if (!r.get_count(n, 4) || n > MaxElementTokens) return false;
    de.tokens.resize(n);
    for (uint32_t& t : de.tokens)
      if (!r.get(t)) return false;
  }
  // Bytes left over after the last token list make the read fail, so a message with something
  // appended is not accepted.
  return r.at_end();
}

// An empty result means the description is good. Faults that leave later checks without footing,
// such as a wrong index, parent or kind, return at once; others are collected so that a maker sees
// several in one go.
std::vector<std::string> check_description(const ModuleDescription& d, const std::map<int32_t, Bitmap>& bitmaps,
                                           const std::set<int32_t>& malformed, const std::vector<std::string>& bitmap_problems) {
  std::vector<std::string> out;
  // A worker that was stopped sends no name, width or elements, so the checks below would only
  // bury its real reason under false ones.
  if (!d.problems.empty()) return d.problems;
  if (d.header_version != frame::HeaderVersion700 && d.header_version != frame::HeaderVersion610)
    out.push_back("header version " + std::to_string(d.header_version) + " (700 or 610 expected)");
  // A received string can hold a zero character in its middle, so the length alone does not prove
  // the name readable.
  if (d.gauge_name.empty() || d.gauge_name.size() >= MaxNameLength || d.gauge_name.find('\0') != std::string::npos)
    out.push_back("the gauge has no readable name");
  if (d.default_width_mm == 0) out.push_back("the gauge declares a default width of 0 mm");
  out.insert(out.end(), bitmap_problems.begin(), bitmap_problems.end());

  // Ids are handled in 64 bits because callers add offsets to them. 2147483647 + 1 gives
  // 2147483648, which does not survive the cast to int32_t and so yields null, instead of wrapping
  // to a negative id that might name another bitmap.
  auto bitmap_at = [&](int64_t id) -> const Bitmap* {
    if (id != int64_t(int32_t(id))) return nullptr;
    auto it = bitmaps.find(int32_t(id));
    return it == bitmaps.end() ? nullptr : &it->second;
  };
  if (d.elements.empty()) out.push_back("the gauge has no root element");
  // The reader lets exactly one element too many through, and this is where it is reported.
  if (d.elements.size() > MaxElements) {
    out.push_back("more than " + std::to_string(MaxElements) + " elements");
    return out;
  }
  // Tree order: each element's parent is the one before it or one of that
  // one's ancestors (the path from the root is kept as a stack).
  std::vector<int> path;
  // The bound is <= so that the list can pass the maximum by at least one. That surplus is what
  // tells the end of this method that there is more to mention; exactly 256 problems get no such
  // line.
  for (size_t i = 0; i < d.elements.size() && out.size() <= MaxCheckedProblems; ++i) {
    const DescribedElement& de = d.elements[i];
    const ElementDescription& e = de.element;
    const int index = int(i) + 1;
    const std::string where = index == 1 ? "the root element" : "element " + std::to_string(index);
    // Elements are numbered from 1 by position, and parents refer to those numbers, so a mismatch
    // would make the ancestry test below meaningless.
    if (e.index != index) {
      out.push_back(where + " is described as element " + std::to_string(e.index) + " (out of tree order)");
      return out;
    }
    if (index == 1 ? e.parent != 0 : e.parent < 1) {
      out.push_back(where + " has parent " + std::to_string(e.parent) + (index == 1 ? " (the root has none)" : ", which is no element"));
      return out;
    }
    while (!path.empty() && path.back() != e.parent) path.pop_back();
    // Say elements 2, 3 and 4 have parents 1, 2 and 1. Before 4 the path is 1, 2, 3; popping 3 and
    // 2 leaves 1, its parent. If element 5 then names parent 3, the path 1, 4 is popped empty and
    // it is refused, as the branch of 3 was already left.
    if (index > 1 && path.empty()) {
      out.push_back(where + " has parent " + std::to_string(e.parent) + ", which comes after it or is not its ancestor (out of tree order)");
      return out;
    }
    path.push_back(index);
    switch (e.kind) {
      case frame::ElementKind::StaticImage:
      case frame::ElementKind::Needle:
      case frame::ElementKind::String:
      case frame::ElementKind::Icon:
      case frame::ElementKind::MovingImage: break;
      // Returning here lets the second switch do without a default case.
      default: out.push_back(where + " has unknown kind " + std::to_string(int(e.kind))); return out;
    }
    if (index == 1 && e.kind != frame::ElementKind::StaticImage) out.push_back("the root element is not a static image");
    // Returns null for an absent and for a malformed bitmap, so callers test the result before
    // comparing sizes. A malformed one gets no message here, because it is in the file and its
    // fault is left to bitmap_problems.
    auto needs_bitmap = [&](int64_t id) -> const Bitmap* {
      const Bitmap* b = bitmap_at(id);
      if (!b && !(id == int64_t(int32_t(id)) && malformed.count(int32_t(id))))
        out.push_back(where + " names bitmap " + hex_id(id) + ", which the module does not carry");
      return b;
    };
    switch (e.kind) {
      case frame::ElementKind::StaticImage: needs_bitmap(e.resource_id); break;
      case frame::ElementKind::Needle:
        needs_bitmap(e.resource_id);
        if (de.calibration_rows == 0 || de.calibration_rows > MaxCalibrationRows)
          out.push_back(where + ": calibration of " + std::to_string(de.calibration_rows) + " rows");
        break;
      case frame::ElementKind::String: {
        const StringStyle& s = e.string;
        if (s.max_chars == 0 || s.max_chars > MaxStringChars)
          out.push_back(where + ": a text length of " + std::to_string(s.max_chars) + " characters");
        if (s.box.width <= 0 || s.box.height <= 0 || s.box.width > MaxTextBox || s.box.height > MaxTextBox)
          out.push_back(where + ": a text box of " + std::to_string(s.box.width) + " x " + std::to_string(s.box.height));
        // A name that fills all FontNameLength characters has no room for its ending zero.
        if (s.font_face.size() >= frame::FontNameLength || s.font_face.find('\0') != std::string::npos)
          out.push_back(where + ": its font name is not ended");
        if (de.highlight_count > MaxHighlights) out.push_back(where + ": its highlight list is not ended");
        break;
      }
      case frame::ElementKind::Icon: {
        // The break leaves only the switch, so the checks common to all kinds still run for this
        // element.
        if (e.state_count == 0 || e.state_count > MaxIconStates) {
          out.push_back(where + ": an icon of " + std::to_string(e.state_count) + " states");
          break;
        }
        const Bitmap* first = nullptr;
        // The states use consecutive ids: resource id 100 with 3 states needs bitmaps 100, 101 and
        // 102. The problem limit is tested here too, since one icon can name thousands of missing
        // bitmaps.
        for (uint32_t s = 0; s < e.state_count && out.size() <= MaxCheckedProblems; ++s) {
          const Bitmap* b = needs_bitmap(int64_t(e.resource_id) + s);
          if (b && first && (b->width != first->width || b->height != first->height))
            out.push_back(where + ": state bitmaps " + hex_id(e.resource_id) + " and " + hex_id(int64_t(e.resource_id) + s) +
                          " differ in size");
          if (!first) first = b;
        }
        break;
      }
      case frame::ElementKind::MovingImage: {
        const Bitmap* strip = needs_bitmap(e.resource_id);
        const int64_t window_id = int64_t(e.resource_id) + frame::MovingImageMaskOffset;
        const Bitmap* mask = needs_bitmap(window_id);
        // The window may equal the strip in width or height but may not exceed it in either. The
        // comparison is skipped when one of the two bitmaps could not be found.
        if (strip && mask && (mask->width > strip->width || mask->height > strip->height))
          out.push_back(where + ": its window " + hex_id(window_id) + " is larger than its strip " + hex_id(e.resource_id));
        break;
      }
    }
    // Each element carries the text style and state count on the wire whatever its kind, so values
    // in fields its kind does not use are refused rather than ignored.
    if (e.kind != frame::ElementKind::String && (e.string != StringStyle{}))
      out.push_back(where + " describes a text style but is no string");
    if (e.kind != frame::ElementKind::Icon && e.state_count != 0) out.push_back(where + " describes icon states but is no icon");
    if (de.failures.size() > MaxFailureRecords) out.push_back(where + ": its failure list is not ended");
    // The surplus record that proves the list too long is not examined itself. A zero key ends the
    // loop, so it is reported once per element.
    for (size_t f = 0; f < de.failures.size() && f < MaxFailureRecords; ++f) {
      if (de.failures[f].key == 0) {
        out.push_back(where + ": its failure list holds a key of 0");
        break;
      }
      if (de.failures[f].action > 3)
        out.push_back(where + ": failure key " + std::to_string(de.failures[f].key) + " has unknown action " +
                      std::to_string(de.failures[f].action));
    }
  }
  // Token 0 stands for an unbound slot. It may occur in an element's own token list but not among
  // the tokens bound.
  if (std::find(d.bound_tokens.begin(), d.bound_tokens.end(), 0u) != d.bound_tokens.end())
    out.push_back("its bound tokens include token 0");

  if (!d.mouse_areas.empty() && d.header_version != frame::HeaderVersion700)
    out.push_back("declares mouse areas in its header, which only header version 700 has");
  // depth counts the parents still open: parent, child, end of parent gives 1, 1, 0. ended is set
  // once the nesting can no longer be followed; it stops the loop and also holds back the closing
  // message about an open parent.
  int depth = 0;
  bool ended = false;
  for (size_t i = 0; i < d.mouse_areas.size() && !ended && out.size() <= MaxCheckedProblems; ++i) {
    const std::string where = "mouse area " + std::to_string(i + 1);
    const DeclaredMouseArea& a = d.mouse_areas[i];
    switch (a.kind) {
      case frame::MouseAreaKind::EndOfList:
        out.push_back(where + ": the list's end inside the list");
        ended = true;
        // Inside the switch, continue goes to the for loop, whose condition then sees ended; the
        // box check is skipped.
        continue;
      case frame::MouseAreaKind::Parent:
        // The list has a single outer parent, so parent, end of parent, parent is reported at area
        // 3. The walk still goes on, because the nesting stays countable.
        if (i > 0 && depth == 0) out.push_back(where + ": a parent after the outer parent has ended");
        ++depth;
        break;
      case frame::MouseAreaKind::EndOfParent:
        if (depth == 0) {
          out.push_back(where + ": an end of parent without its parent");
          ended = true;
          continue;
        }
        --depth;
        break;
      case frame::MouseAreaKind::Child:
        if (depth == 0) out.push_back(where + ": a child outside every parent");
        break;
      default:
        out.push_back(where + " has unknown kind " + std::to_string(int(a.kind)));
        ended = true;
        continue;
    }
    // A width or height of 0 is accepted.
    if (a.box.width < 0 || a.box.height < 0) out.push_back(where + " has a box of negative size");
  }
  if (!ended && depth != 0) out.push_back("the mouse area list ends inside a parent");
  // Several problems can be added in one pass, so the list may be more than one over. It is cut to
  // 256 and one line is added, 257 at most.
  if (out.size() > MaxCheckedProblems) {
    out.resize(MaxCheckedProblems);
    out.push_back("and more problems (the first " + std::to_string(MaxCheckedProblems) + " are shown)");
  }
  return out;
}

}  // namespace panel::contain
