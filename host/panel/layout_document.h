// A layout file as a person wrote it, for an editor: the text is kept whole,
// and an edit changes only the values it is about. Comments, blank lines, key
// order, spacing and the way numbers are written stay as they were; reading a
// file and writing it back unchanged gives the same bytes.
//
// The document understands the part of TOML that layouts use: the [panel]
// section (or `panel = { ... }`, or `panel.width = ...` lines), [[shape]],
// [[label]] and [[gauge]] sections (or arrays of inline tables such as
// `gauge = [ { module = "clock", x = 10, y = 20 } ]`), keys bare or quoted,
// numbers in any TOML notation, strings in any of TOML's four quotings. What
// it reads is checked against what toml++ and the layout reader read from the
// same text; a file it cannot follow is refused as a whole ("FILE:LINE: ..."),
// never edited at a guess. After every edit the new text is read again by the
// layout reader, and by the document's own scanner against toml++: an edit
// the reader would refuse, or one whose text would not read back as the
// values meant, leaves the document as it was and is told in one line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "layout.h"

namespace panel {

enum class ItemKind { Shape, Label, Gauge };

// An item of the layout: the index-th of its kind, in file order (the order
// of Layout::shapes, labels and gauges).
struct ItemRef {
  ItemKind kind = ItemKind::Gauge;
  size_t index = 0;
  bool operator==(const ItemRef&) const = default;
  auto operator<=>(const ItemRef&) const = default;
};

// The TOML key of the array an item kind is written in ("shape", "label", "gauge").
std::string_view item_key(ItemKind kind);

// A value as the layout holds it: a number or a string.
struct FieldValue : std::variant<double, std::string> {
  using variant::variant;
  FieldValue(int v) : variant(double(v)) {}
  FieldValue(const char* s) : variant(std::string(s)) {}
};

// One or more changes made together and checked as a whole. Each change sees
// the document as the changes before it left it: after removing gauge 2, the
// gauge that was 3 is 2; an appended item is the last of its kind.
class LayoutEdit {
 public:
  // Sets a value of the panel's table, writing the key if it is absent.
  LayoutEdit& set_panel(std::string key, FieldValue value);
  // Sets a value of an item, writing the key if it is absent.
  LayoutEdit& set(ItemRef item, std::string key, FieldValue value);
  // Removes a key of an item (nothing when it is absent).
  LayoutEdit& remove_key(ItemRef item, std::string key);
  // Appends an item with these keys; the file's own order of keys for the
  // kind is kept where it has one.
  LayoutEdit& append(ItemKind kind, std::vector<std::pair<std::string, FieldValue>> fields);
  // Removes an item.
  LayoutEdit& remove(ItemRef item);

  bool empty() const { return changes_.empty(); }

  struct Change {
    enum class Op { SetPanel, Set, RemoveKey, Append, Remove } op;
    ItemRef item;
    std::string key;
    FieldValue value;
    std::vector<std::pair<std::string, FieldValue>> fields;
  };
  const std::vector<Change>& changes() const { return changes_; }

 private:
  std::vector<Change> changes_;
};

class LayoutDocument {
 public:
  // Reads a layout file. A file that does not exist yet gives an empty panel
  // of the default size (LayoutDefaults), written on the first save. Throws
  // LayoutError ("FILE:LINE: problem") for a file the layout reader refuses
  // or the document cannot edit safely.
  static LayoutDocument open(const std::string& path);
  // The same for text in memory; `name` stands for the file in messages and
  // is where save() writes.
  static LayoutDocument from_text(std::string text, const std::string& name);
  // The text of a new, empty panel.
  static std::string new_panel_text();

  const std::string& path() const { return path_; }
  const std::string& text() const { return text_; }
  // The layout as the layout reader reads the text now.
  const Layout& layout() const { return layout_; }
  // The value written for a key of an item or of the panel (null: absent).
  std::optional<FieldValue> value(ItemRef item, std::string_view key) const;
  std::optional<FieldValue> panel_value(std::string_view key) const;
  // True when the text differs from what the file holds (or the file does not exist yet).
  bool modified() const { return !on_disk_ || text_ != saved_text_; }

  // Makes the edit. Returns empty when it is made; otherwise the reason in
  // one line, and the document is as it was.
  std::string apply(const LayoutEdit& edit);
  // Replaces the whole text (an undo); throws LayoutError when the text is
  // no layout the document can edit, and then changes nothing.
  void replace_text(std::string text);

  // Reads the file again, as changed outside the editor: true when its text
  // differs from the document's, which then takes it. Throws LayoutError,
  // changing nothing, when the file is no layout the document can edit.
  bool reload();

  // Writes the text to the file atomically: a new file beside it, flushed to
  // the disk, renamed over the old one (a symbolic link is followed, the file
  // it names replaced). Throws LayoutError naming the file when it cannot.
  void save();
  // The same under a new name, which the document then has.
  void save_as(const std::string& path);

  // How the scanner sees the text (for the editor's own checks and tests).
  struct Field {
    std::string key;
    size_t line_begin = 0, line_end = 0;  // the whole line (section and dotted forms), or the pair (inline)
    size_t key_begin = 0, key_end = 0;
    size_t value_begin = 0, value_end = 0;
    FieldValue value;
    bool integer = false;  // a number written as a whole number (no point, no exponent)
    int line = 0;
  };
  enum class Form { Section, Inline, Dotted };
  struct Entry {
    std::optional<ItemKind> kind;  // none: the panel
    Form form = Form::Section;
    size_t begin = 0, end = 0;     // section: header line to the end of the last key's line; inline: the braces
    size_t header_end = 0;         // section: the end of the header's text (before any comment)
    size_t header_line_end = 0;    // section: the end of the header's line
    int array = -1;                // inline items: the index of their array in arrays()
    std::vector<Field> fields;
    int line = 0;
  };
  struct InlineArray {
    ItemKind kind;
    size_t line_begin = 0, line_end = 0;  // the line(s) of `key = [ ... ]`
    size_t open = 0, close = 0;           // the brackets
    std::vector<size_t> elements;         // indices into entries()
  };
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<InlineArray>& arrays() const { return arrays_; }

 private:
  LayoutDocument() = default;
  // Reads `text` (reader, scanner, cross-check) into the other members; throws LayoutError.
  void read(std::string text);
  const Entry* panel_entry() const;
  const Entry* entry_of(ItemRef item) const;

  std::string path_;
  std::string text_;
  std::string saved_text_;
  bool on_disk_ = false;
  Layout layout_;
  std::vector<Entry> entries_;
  std::vector<InlineArray> arrays_;
};

}  // namespace panel
