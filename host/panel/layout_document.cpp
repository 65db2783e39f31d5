#include "layout_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "toml_reading.h"

namespace panel {

std::string_view item_key(ItemKind kind) {
  switch (kind) {
    case ItemKind::Shape: return "shape";
    case ItemKind::Label: return "label";
    case ItemKind::Gauge: return "gauge";
  }
  return "";
}

LayoutEdit& LayoutEdit::set_panel(std::string key, FieldValue value) {
  changes_.push_back({.op = Change::Op::SetPanel, .item = {}, .key = std::move(key), .value = std::move(value), .fields = {}});
  return *this;
}
LayoutEdit& LayoutEdit::set(ItemRef item, std::string key, FieldValue value) {
  changes_.push_back({.op = Change::Op::Set, .item = item, .key = std::move(key), .value = std::move(value), .fields = {}});
  return *this;
}
LayoutEdit& LayoutEdit::remove_key(ItemRef item, std::string key) {
  changes_.push_back({.op = Change::Op::RemoveKey, .item = item, .key = std::move(key), .value = {}, .fields = {}});
  return *this;
}
LayoutEdit& LayoutEdit::append(ItemKind kind, std::vector<std::pair<std::string, FieldValue>> fields) {
  changes_.push_back({.op = Change::Op::Append, .item = {kind, 0}, .key = {}, .value = {}, .fields = std::move(fields)});
  return *this;
}
LayoutEdit& LayoutEdit::remove(ItemRef item) {
  changes_.push_back({.op = Change::Op::Remove, .item = item, .key = {}, .value = {}, .fields = {}});
  return *this;
}

namespace {

using Entry = LayoutDocument::Entry;
using Field = LayoutDocument::Field;
using Form = LayoutDocument::Form;
using InlineArray = LayoutDocument::InlineArray;

std::optional<ItemKind> kind_named(std::string_view key) {
  for (ItemKind k : {ItemKind::Shape, ItemKind::Label, ItemKind::Gauge})
    if (item_key(k) == key) return k;
  return std::nullopt;
}

bool bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string joined(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& p : path) out += (out.empty() ? "" : ".") + p;
  return out;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// A TOML number token, underscores and all; none when it is no number.
std::optional<double> decode_number(std::string_view token, bool& integer) {
  std::string s;
  for (char c : token)
    if (c != '_') s += c;
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') negative = s[i++] == '-';
  const std::string body = s.substr(i);
  if (body == "inf" || body == "nan") {
    integer = false;
    const double v = body == "inf" ? HUGE_VAL : std::nan("");
    return negative ? -v : v;
  }
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b')) {
    const int base = body[1] == 'x' ? 16 : body[1] == 'o' ? 8 : 2;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(body.data() + 2, body.data() + body.size(), v, base);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    integer = true;
    return negative ? -double(v) : double(v);
  }
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  integer = body.find_first_of(".eE") == std::string::npos;
  if (integer) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return double(v);
  }
  double v = 0;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Reads the text into entries, or refuses in one line what it cannot follow.
// It sees only text that toml++ has read already, so it need not tell every
// kind of bad TOML; it must only never read valid TOML differently.
class Scanner {
 public:
  Scanner(std::string_view text, const std::string& name) : t_(text), name_(name) {}

  void run(std::vector<Entry>& entries, std::vector<InlineArray>& arrays) {
    entries_ = &entries;
    arrays_ = &arrays;
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;  // a byte order mark
    for (;;) {
      const size_t line_begin = p_;
      skip_blanks();
      if (at_end()) break;
      if (peek() == '#') {
        skip_comment();
        if (!at_end()) take_newline();
      } else if (at_newline()) {
        take_newline();
      } else if (peek() == '[') {
        header(line_begin);
      } else {
        key_value(line_begin);
      }
    }
    close_section();
  }

 private:
  [[noreturn]] void refuse(int line, const std::string& problem) const {
    throw LayoutError(name_ + ":" + std::to_string(line) + ": the layout editor cannot edit " + problem);
  }
  bool at_end() const { return p_ >= t_.size(); }
  char peek(size_t k = 0) const { return p_ + k < t_.size() ? t_[p_ + k] : '\0'; }
  bool at_newline() const { return peek() == '\n' || (peek() == '\r' && peek(1) == '\n'); }
  void take_newline() {
    p_ += peek() == '\r' ? 2 : 1;
    ++line_;
  }
  void skip_blanks() {
    while (peek() == ' ' || peek() == '\t') ++p_;
  }
  void skip_comment() {
    if (peek() == '#')
      while (!at_end() && !at_newline()) ++p_;
  }
  void skip_space_and_comments() {
    for (;;) {
      skip_blanks();
      if (peek() == '#') skip_comment();
      else if (at_newline()) take_newline();
      else break;
    }
  }
  // Blanks, a comment, and the line's end.
  void end_of_line() {
    skip_blanks();
    skip_comment();
    if (at_end()) return;
    if (!at_newline()) refuse(line_, "more than one value on a line");
    take_newline();
  }
  void expect(char c, const char* what) {
    if (peek() != c) refuse(line_, std::string("this line (") + what + " expected)");
    ++p_;
  }

  std::string basic_string() {
    const bool multi = t_.substr(p_, 3) == "\"\"\"";
    p_ += multi ? 3 : 1;
    if (multi && at_newline()) take_newline();
    std::string out;
    for (;;) {
      if (at_end()) refuse(line_, "a string without its end");
      const char c = t_[p_];
      if (multi && t_.substr(p_, 3) == "\"\"\"") {
        size_t more = 0;
        while (more < 2 && peek(3 + more) == '"') ++more;
        out.append(more, '"');
        p_ += 3 + more;
        return out;
      }
      if (!multi && c == '"') {
        ++p_;
        return out;
      }
      if (c == '\\') {
        const char e = peek(1);
        if (multi && (e == ' ' || e == '\t' || e == '\n' || e == '\r')) {
          ++p_;
          while (peek() == ' ' || peek() == '\t' || at_newline()) {
            if (at_newline()) take_newline();
            else ++p_;
          }
          continue;
        }
        p_ += 2;
        switch (e) {
          case 'b': out += '\b'; break;
          case 't': out += '\t'; break;
          case 'n': out += '\n'; break;
          case 'f': out += '\f'; break;
          case 'r': out += '\r'; break;
          case 'e': out += '\x1b'; break;
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case 'u':
          case 'U': {
            const size_t n = e == 'u' ? 4 : 8;
            uint32_t cp = 0;
            const auto [end, ec] = std::from_chars(t_.data() + p_, t_.data() + std::min(t_.size(), p_ + n), cp, 16);
            if (ec != std::errc() || end != t_.data() + p_ + n) refuse(line_, "this escape in a string");
            append_utf8(out, cp);
            p_ += n;
            break;
          }
          default: refuse(line_, "this escape in a string");
        }
        continue;
      }
      if (at_newline()) {
        if (!multi) refuse(line_, "a string without its end");
        take_newline();
        out += '\n';
        continue;
      }
      out += c;
      ++p_;
    }
  }

  std::string literal_string() {
    const bool multi = t_.substr(p_, 3) == "'''";
    p_ += multi ? 3 : 1;
    if (multi && at_newline()) take_newline();
    std::string out;
    for (;;) {
      if (at_end()) refuse(line_, "a string without its end");
      if (multi && t_.substr(p_, 3) == "'''") {
        size_t more = 0;
        while (more < 2 && peek(3 + more) == '\'') ++more;
        out.append(more, '\'');
        p_ += 3 + more;
        return out;
      }
      if (!multi && peek() == '\'') {
        ++p_;
        return out;
      }
      if (at_newline()) {
        if (!multi) refuse(line_, "a string without its end");
        take_newline();
        out += '\n';
        continue;
      }
      out += t_[p_++];
    }
  }

  std::string key_part() {
    if (peek() == '"') return basic_string();
    if (peek() == '\'') return literal_string();
    const size_t b = p_;
    while (bare_key_char(peek())) ++p_;
    if (p_ == b) refuse(line_, "this line (a key expected)");
    return std::string(t_.substr(b, p_ - b));
  }
  std::vector<std::string> key_path() {
    std::vector<std::string> path{key_part()};
    for (;;) {
      const size_t back = p_;
      skip_blanks();
      if (peek() != '.') {
        p_ = back;
        return path;
      }
      ++p_;
      skip_blanks();
      path.push_back(key_part());
    }
  }

  // A value that is a number or a string, into the field.
  void scalar(Field& f) {
    f.value_begin = p_;
    f.line = line_;
    const char c = peek();
    if (c == '"') {
      f.value = basic_string();
    } else if (c == '\'') {
      f.value = literal_string();
    } else if (c == '[' || c == '{') {
      refuse(line_, "an array or table as the value of '" + f.key + "'");
    } else {
      while (!at_end() && !std::strchr(" \t\r\n,]}#", peek())) ++p_;
      bool integer = false;
      const std::optional<double> v = decode_number(t_.substr(f.value_begin, p_ - f.value_begin), integer);
      if (!v) refuse(line_, "the value of '" + f.key + "' (only numbers and strings)");
      f.value = *v;
      f.integer = integer;
    }
    f.value_end = p_;
  }

  void close_section() {
    if (section_ < 0) return;
    Entry& e = (*entries_)[size_t(section_)];
    e.end = e.fields.empty() ? e.header_line_end : e.fields.back().line_end;
    section_ = -1;
  }

  void header(size_t line_begin) {
    close_section();
    const int line = line_;
    const bool array = peek(1) == '[';
    p_ += array ? 2 : 1;
    skip_blanks();
    const std::vector<std::string> path = key_path();
    skip_blanks();
    expect(']', "']'");
    if (array) expect(']', "']]'");
    Entry e;
    e.form = Form::Section;
    e.begin = line_begin;
    e.header_end = p_;
    e.line = line;
    end_of_line();
    e.header_line_end = p_;
    if (!array && path.size() == 1 && path[0] == "panel") {
      if (panel_seen_) refuse(line, "a second panel table");
      panel_seen_ = true;
    } else if (array && path.size() == 1 && kind_named(path[0])) {
      e.kind = kind_named(path[0]);
    } else {
      refuse(line, std::string("a section ") + (array ? "[[" : "[") + joined(path) + (array ? "]]" : "]"));
    }
    entries_->push_back(std::move(e));
    section_ = int(entries_->size() - 1);
  }

  // `key = value` of an inline table, up to its value.
  Field pair() {
    Field f;
    f.line_begin = f.key_begin = p_;
    const std::vector<std::string> path = key_path();
    if (path.size() != 1) refuse(line_, "the dotted key '" + joined(path) + "'");
    f.key = path[0];
    f.key_end = p_;
    skip_blanks();
    expect('=', "'='");
    skip_blanks();
    scalar(f);
    f.line_end = f.value_end;
    return f;
  }

  size_t inline_table(std::optional<ItemKind> kind) {
    Entry e;
    e.kind = kind;
    e.form = Form::Inline;
    e.begin = p_;
    e.line = line_;
    ++p_;
    skip_space_and_comments();
    while (peek() != '}') {
      e.fields.push_back(pair());
      skip_space_and_comments();
      if (peek() == ',') {
        ++p_;
        skip_space_and_comments();
      } else if (peek() != '}') {
        refuse(line_, "this inline table ('}' expected)");
      }
    }
    ++p_;
    e.end = e.header_end = e.header_line_end = p_;
    entries_->push_back(std::move(e));
    return entries_->size() - 1;
  }

  void inline_array(ItemKind kind, size_t line_begin) {
    InlineArray a{.kind = kind, .line_begin = line_begin, .line_end = 0, .open = p_, .close = 0, .elements = {}};
    const int index = int(arrays_->size());
    ++p_;
    skip_space_and_comments();
    while (peek() != ']') {
      if (peek() != '{') refuse(line_, "an array of '" + std::string(item_key(kind)) + "' other than of inline tables");
      const size_t e = inline_table(kind);
      (*entries_)[e].array = index;
      a.elements.push_back(e);
      skip_space_and_comments();
      if (peek() == ',') {
        ++p_;
        skip_space_and_comments();
      } else if (peek() != ']') {
        refuse(line_, "this array (']' expected)");
      }
    }
    a.close = p_++;
    end_of_line();
    a.line_end = p_;
    arrays_->push_back(std::move(a));
  }

  void key_value(size_t line_begin) {
    const int line = line_;
    const size_t key_begin = p_;
    const std::vector<std::string> path = key_path();
    const size_t key_end = p_;
    skip_blanks();
    expect('=', "'='");
    skip_blanks();
    if (section_ >= 0) {
      if (path.size() != 1) refuse(line, "the dotted key '" + joined(path) + "'");
      Field f;
      f.key = path[0];
      f.line_begin = line_begin;
      f.key_begin = key_begin;
      f.key_end = key_end;
      scalar(f);
      end_of_line();
      f.line_end = p_;
      (*entries_)[size_t(section_)].fields.push_back(std::move(f));
      return;
    }
    if (path.size() == 1 && path[0] == "panel" && peek() == '{') {
      if (panel_seen_) refuse(line, "a second panel table");
      panel_seen_ = true;
      inline_table(std::nullopt);
      end_of_line();
    } else if (path.size() == 2 && path[0] == "panel") {
      if (panel_seen_ && dotted_panel_ < 0) refuse(line, "a second panel table");
      panel_seen_ = true;
      if (dotted_panel_ < 0) {
        Entry e;
        e.form = Form::Dotted;
        e.begin = line_begin;
        e.line = line;
        entries_->push_back(std::move(e));
        dotted_panel_ = int(entries_->size() - 1);
      }
      Field f;
      f.key = path[1];
      f.line_begin = line_begin;
      f.key_begin = key_begin;
      f.key_end = key_end;
      scalar(f);
      end_of_line();
      f.line_end = p_;
      Entry& e = (*entries_)[size_t(dotted_panel_)];
      e.end = f.line_end;
      e.fields.push_back(std::move(f));
    } else if (path.size() == 1 && kind_named(path[0]) && peek() == '[') {
      inline_array(*kind_named(path[0]), line_begin);
    } else {
      refuse(line, "the key '" + joined(path) + "' here");
    }
  }

  std::string_view t_;
  const std::string& name_;
  size_t p_ = 0;
  int line_ = 1;
  std::vector<Entry>* entries_ = nullptr;
  std::vector<InlineArray>* arrays_ = nullptr;
  int section_ = -1;
  int dotted_panel_ = -1;
  bool panel_seen_ = false;
};

struct Scan {
  std::vector<Entry> entries;
  std::vector<InlineArray> arrays;
};

Scan scan_text(std::string_view text, const std::string& name) {
  Scan s;
  Scanner(text, name).run(s.entries, s.arrays);
  return s;
}

// The document reads as toml++ does: the same tables, keys and values.
void cross_check(const Scan& s, const toml::table& root, const std::string& name) {
  auto differ = [&](int line) {
    throw LayoutError(name + ":" + std::to_string(line) +
                      ": the layout editor cannot edit this file (it reads it differently from the TOML reader)");
  };
  auto same = [&](const Entry& e, const toml::node* node) {
    const toml::table* t = node ? node->as_table() : nullptr;
    if (!t || t->size() != e.fields.size()) differ(e.line);
    for (const Field& f : e.fields) {
      const toml::node* n = t->get(f.key);
      if (!n) differ(f.line);
      if (const double* v = std::get_if<double>(&f.value)) {
        if (f.integer ? !n->is_integer() || double(n->as_integer()->get()) != *v
                      : !n->is_floating_point() || std::memcmp(&n->as_floating_point()->get(), v, sizeof *v) != 0)
          differ(f.line);
      } else if (!n->is_string() || n->as_string()->get() != std::get<std::string>(f.value)) {
        differ(f.line);
      }
    }
  };
  size_t counts[3] = {0, 0, 0};
  for (const Entry& e : s.entries) {
    if (!e.kind) {
      same(e, root.get("panel"));
      continue;
    }
    const toml::array* a = root.get(item_key(*e.kind)) ? root.get(item_key(*e.kind))->as_array() : nullptr;
    const size_t i = counts[size_t(*e.kind)]++;
    if (!a || i >= a->size()) differ(e.line);
    same(e, a->get(i));
  }
  for (ItemKind k : {ItemKind::Shape, ItemKind::Label, ItemKind::Gauge}) {
    const toml::node* n = root.get(item_key(k));
    const size_t have = n && n->as_array() ? n->as_array()->size() : 0;
    if (have != counts[size_t(k)]) differ(n ? int(n->source().begin.line) : 1);
  }
}

// ---- Writing values in the file's own notation.

// The fewest digits that read back as the number, without an exponent
// where the number is of a size a layout holds (and whatever the locale).
std::string shortest(double v) {
  char buffer[400];
  const bool plain = v == 0 || (std::fabs(v) >= 1e-6 && std::fabs(v) < 1e15);
  const auto [end, ec] = plain ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                               : std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// A number written like `like` (a token of the file, or empty): whole
// numbers stay whole, a number written with decimals keeps as many, and
// what cannot be written so is written in the fewest digits that read back
// the same.
std::string format_number(double v, std::string_view like) {
  if (v == 0) v = 0;  // no "-0"
  bool like_integer = true;
  size_t decimals = 0;
  bool exponent = false;
  if (!like.empty()) {
    decode_number(like, like_integer);
    if (const size_t dot = like.find('.'); dot != std::string_view::npos) {
      size_t end = like.find_first_of("eE", dot);
      if (end == std::string_view::npos) end = like.size();
      for (size_t i = dot + 1; i < end; ++i) decimals += like[i] != '_';
    }
    exponent = like.find_first_of("eE") != std::string_view::npos && !(like.size() > 1 && like[1] == 'x');
  }
  if (like_integer && v == std::floor(v) && std::fabs(v) < 1e15) return shortest(v);
  if (!like_integer && !exponent && decimals > 0 && std::fabs(v) < 1e15) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, int(std::min<size_t>(decimals, 17)));
    double back = 0;
    if (ec == std::errc() && std::from_chars(buffer, end, back).ec == std::errc() && back == v) return std::string(buffer, end);
  }
  std::string s = shortest(v);
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

// Text a literal string can hold: no apostrophe, no control character.
bool literal_text(std::string_view s) {
  for (char c : s)
    if (c == '\'' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// A string quoted as `like` is ('...' or "..."), when it can be.
std::string format_string(const std::string& s, std::string_view like) {
  if (!like.empty() && like[0] == '\'' && like.substr(0, 3) != "'''" && literal_text(s)) return "'" + s + "'";
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04X", unsigned(static_cast<unsigned char>(c)));
          out += u;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string format_value(const FieldValue& v, std::string_view like) {
  if (const double* d = std::get_if<double>(&v)) {
    const bool like_number = !like.empty() && like[0] != '"' && like[0] != '\'';
    return format_number(*d, like_number ? like : std::string_view());
  }
  return format_string(std::get<std::string>(v), like);
}

std::string format_key(const std::string& key) {
  bool bare = !key.empty();
  for (char c : key) bare = bare && bare_key_char(c);
  return bare ? key : format_string(key, "");
}

// ---- Splicing edits into the text.

class Splicer {
 public:
  Splicer(std::string& text, const Scan& scan) : t_(text), s_(scan) {
    const size_t nl = t_.find('\n');
    eol_ = nl != std::string::npos && nl > 0 && t_[nl - 1] == '\r' ? "\r\n" : "\n";
  }

  void set(const Entry& e, const std::string& key, const FieldValue& v, std::optional<ItemKind> kind) {
    for (const Field& f : e.fields)
      if (f.key == key) {
        if (f.value == v) return;  // as written, however that is
        const std::string like = token(f);
        t_.replace(f.value_begin, f.value_end - f.value_begin, format_value(v, like));
        return;
      }
    insert_field(e, key, v, kind);
  }

  void remove_key(const Entry& e, const std::string& key) {
    for (size_t i = 0; i < e.fields.size(); ++i) {
      const Field& f = e.fields[i];
      if (f.key != key) continue;
      if (e.form == Form::Inline) {
        if (i > 0) erase(e.fields[i - 1].value_end, f.value_end);
        else if (i + 1 < e.fields.size()) erase(f.key_begin, e.fields[i + 1].key_begin);
        else erase(f.key_begin, f.value_end);
      } else {
        erase_lines(f.line_begin, f.line_end);
      }
      return;
    }
  }

  void append(ItemKind kind, const std::vector<std::pair<std::string, FieldValue>>& given) {
    const Entry* same = nullptr;  // the last item of the kind
    const Entry* any_section = nullptr;
    for (const Entry& e : s_.entries) {
      if (e.kind == kind) same = &e;
      if (e.form == Form::Section && (e.kind || !any_section)) any_section = &e;
    }
    // The keys in the order the file writes them for this kind.
    std::vector<std::pair<std::string, FieldValue>> fields;
    if (same)
      for (const Field& f : same->fields)
        for (const auto& g : given)
          if (g.first == f.key) fields.push_back(g);
    for (const auto& g : given)
      if (std::none_of(fields.begin(), fields.end(), [&](const auto& h) { return h.first == g.first; })) fields.push_back(g);

    if (same && same->form == Form::Inline) {
      append_inline(*same, fields);
      return;
    }
    const Entry* style = same ? same : any_section;
    std::string eol = style ? line_eol(style->fields.empty() ? style->header_line_end : style->fields.back().line_end) : eol_;
    std::string block;
    const size_t blank_lines = same ? blank_lines_before(*same) : any_section ? blank_lines_before(*any_section) : 1;
    block += same ? t_.substr(same->begin, same->header_end - same->begin) : "[[" + std::string(item_key(kind)) + "]]";
    block += eol;
    for (const auto& [key, value] : fields) block += field_line(style, key, value, kind) + eol;

    size_t at;
    std::string lead;
    if (same) {
      at = same->end;
      if (at == 0 || t_[at - 1] != '\n') lead = eol;
    } else {
      at = t_.size();
      if (at > 0 && t_[at - 1] != '\n') lead = eol;
      // No more blank lines than the file's usual, counting those it ends with.
      size_t ending = 0;
      for (size_t q = at; q > 0 && ending < blank_lines;) {
        size_t b = q - 1;
        if (t_[b] != '\n') break;
        size_t c = b;
        while (c > 0 && (t_[c - 1] == ' ' || t_[c - 1] == '\t' || t_[c - 1] == '\r')) --c;
        if (c == 0 || t_[c - 1] != '\n') break;
        ++ending;
        q = c;
      }
      if (at == 0) ending = blank_lines;
      for (size_t i = ending; i < blank_lines; ++i) lead += eol;
      t_.insert(at, lead + block);
      return;
    }
    for (size_t i = 0; i < blank_lines; ++i) lead += eol;
    // A file that ended without a newline still does.
    if (at == t_.size() && (at == 0 || t_[at - 1] != '\n')) block.resize(block.size() - eol.size());
    t_.insert(at, lead + block);
  }

  void remove(const Entry& e) {
    if (e.form == Form::Inline) {
      const InlineArray& a = s_.arrays[size_t(e.array)];
      if (a.elements.size() == 1) {
        erase_lines(a.line_begin, a.line_end);
        return;
      }
      size_t i = 0;
      while (&s_.entries[a.elements[i]] != &e) ++i;
      // An element on a line of its own goes with its line.
      size_t from = e.begin;
      while (from > 0 && (t_[from - 1] == ' ' || t_[from - 1] == '\t')) --from;
      size_t to = e.end;
      while (to < t_.size() && (t_[to] == ' ' || t_[to] == '\t')) ++to;
      if (to < t_.size() && t_[to] == ',') ++to;
      while (to < t_.size() && (t_[to] == ' ' || t_[to] == '\t')) ++to;
      if (to < t_.size() && t_[to] == '#')
        while (to < t_.size() && t_[to] != '\n') ++to;
      if ((from == 0 || t_[from - 1] == '\n') && to < t_.size() && t_[to] == '\n') {
        erase(from, to + 1);
      } else if (i > 0) {
        erase(s_.entries[a.elements[i - 1]].end, e.end);
      } else {
        erase(e.begin, s_.entries[a.elements[i + 1]].begin);
      }
      return;
    }
    size_t from = e.begin, to = e.end;
    if (const size_t blank = blank_line_at(to); blank != std::string::npos) {
      to = blank;
    } else if (to >= t_.size() && from > 0) {
      // At the end of the file: the blank line before goes instead.
      size_t b = from - 1;  // the '\n' ending the line before
      size_t c = b;
      while (c > 0 && (t_[c - 1] == ' ' || t_[c - 1] == '\t' || t_[c - 1] == '\r')) --c;
      if (c > 0 && t_[c - 1] == '\n') from = c;
    }
    // A file that ended without a newline still does.
    if (to >= t_.size() && (to == 0 || t_[to - 1] != '\n') && from > 0 && t_[from - 1] == '\n') {
      --from;
      if (from > 0 && t_[from - 1] == '\r') --from;
    }
    erase(from, to);
  }

 private:
  std::string token(const Field& f) const { return t_.substr(f.value_begin, f.value_end - f.value_begin); }
  void erase(size_t from, size_t to) { t_.erase(from, to - from); }

  // The end of a blank line starting at `at`, or npos.
  size_t blank_line_at(size_t at) const {
    size_t q = at;
    while (q < t_.size() && (t_[q] == ' ' || t_[q] == '\t' || t_[q] == '\r')) ++q;
    if (q < t_.size() && t_[q] == '\n' && q >= at) return q + 1;
    return std::string::npos;
  }

  // Erases whole lines; a last line without a newline takes the newline before it.
  void erase_lines(size_t from, size_t to) {
    if ((to == 0 || t_[to - 1] != '\n') && from > 0) {
      --from;
      if (from > 0 && t_[from - 1] == '\r') --from;
    }
    erase(from, to);
  }

  std::string line_eol(size_t line_end) const {
    if (line_end >= 2 && t_[line_end - 1] == '\n' && t_[line_end - 2] == '\r') return "\r\n";
    if (line_end >= 1 && t_[line_end - 1] == '\n') return "\n";
    return eol_;
  }

  // Blank lines directly before the section's header, or before the comments
  // directly above it; one for a section at the top of the file.
  size_t blank_lines_before(const Entry& e) const {
    size_t q = e.begin, blanks = 0;
    while (q > 0) {
      const size_t end = q - 1;  // the '\n' of the line above
      size_t start = end;
      while (start > 0 && t_[start - 1] != '\n') --start;
      std::string_view line(t_.data() + start, end - start);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      if (line.empty()) ++blanks;
      else if (line[0] != '#' || blanks > 0) return blanks;
      q = start;
    }
    return blanks > 0 ? blanks : 1;
  }

  // The text between a field's key and its value.
  std::string between(const Field& f) const { return t_.substr(f.key_end, f.value_begin - f.key_end); }

  // `key = value` as the entry writes its keys: the same key's spacing where
  // it has it, else the last key's, with the '=' lined up when all of the
  // entry's '=' are.
  std::string pair_text(const Entry* e, const std::string& key, const FieldValue& v, std::optional<ItemKind> kind,
                        const std::string& prefix) const {
    const std::string k = prefix + format_key(key);
    std::string mid = " = ";
    if (e && !e->fields.empty()) {
      const Field* same = nullptr;
      for (const Field& f : e->fields)
        if (f.key == key) same = &f;
      const Field& f = same ? *same : e->fields.back();
      mid = between(f);
      // Keys whose '=' stand in one column get the new key's there too.
      const size_t eq = mid.find('=');
      if (!same && e->form != Form::Inline && e->fields.size() >= 2 && eq != std::string::npos && eq > 0) {
        bool aligned = true;
        const size_t column = e->fields.front().key_end + between(e->fields.front()).find('=') - e->fields.front().line_begin;
        for (const Field& g : e->fields) aligned = aligned && g.key_end + between(g).find('=') - g.line_begin == column;
        const size_t indent = f.key_begin - f.line_begin;
        if (aligned) mid = std::string(indent + k.size() < column ? column - indent - k.size() : 1, ' ') + mid.substr(eq);
      }
    }
    return k + mid + format_value(v, like(e, key, v, kind));
  }

  // A token the new value is written like: the same key of the nearest item
  // of the kind (the last before `e`, else the first after), else any number
  // of `e`.
  std::string like(const Entry* e, const std::string& key, const FieldValue& v, std::optional<ItemKind> kind) const {
    const Field* found = nullptr;
    for (const Entry& x : s_.entries) {
      if (x.kind != kind) continue;
      for (const Field& f : x.fields)
        if (f.key == key && f.value.index() == v.index()) found = &f;
      if (&x == e && found) break;
    }
    if (!found && e && std::holds_alternative<double>(v))
      for (const Field& f : e->fields)
        if (std::holds_alternative<double>(f.value) && !found) found = &f;
    return found ? token(*found) : "";
  }

  std::string field_line(const Entry* style, const std::string& key, const FieldValue& v, std::optional<ItemKind> kind) const {
    std::string indent;
    if (style && !style->fields.empty()) {
      const Field* f = &style->fields.back();
      for (const Field& g : style->fields)
        if (g.key == key) f = &g;
      indent = t_.substr(f->line_begin, f->key_begin - f->line_begin);
    }
    return indent + pair_text(style, key, v, kind, "");
  }

  void insert_field(const Entry& e, const std::string& key, const FieldValue& v, std::optional<ItemKind> kind) {
    if (e.form == Form::Inline) {
      if (e.fields.empty()) {
        t_.insert(e.begin + 1, " " + pair_text(nullptr, key, v, kind, "") + " ");
        return;
      }
      const Field& last = e.fields.back();
      std::string sep = ", ";
      if (e.fields.size() >= 2) {
        const Field& before = e.fields[e.fields.size() - 2];
        sep = t_.substr(before.value_end, last.key_begin - before.value_end);
        if (sep.find('#') != std::string::npos) sep = ", ";
      }
      t_.insert(last.value_end, sep + pair_text(&e, key, v, kind, ""));
      return;
    }
    const std::string prefix = e.form == Form::Dotted ? "panel." : "";
    if (e.fields.empty()) {
      t_.insert(e.header_line_end, pair_text(nullptr, key, v, kind, prefix) + eol_);
      return;
    }
    const Field& last = e.fields.back();
    const std::string eol = line_eol(last.line_end);
    size_t at = last.line_end;
    if (t_[at - 1] == '\n') at -= eol.size();
    const std::string indent = t_.substr(last.line_begin, last.key_begin - last.line_begin);
    t_.insert(at, eol + indent + pair_text(&e, key, v, kind, prefix));
  }

  void append_inline(const Entry& last, const std::vector<std::pair<std::string, FieldValue>>& fields) {
    const InlineArray& a = s_.arrays[size_t(last.array)];
    // The inline table in the last one's spacing.
    std::string open = " ", sep = ", ", close = " ";
    if (!last.fields.empty()) {
      open = t_.substr(last.begin + 1, last.fields.front().key_begin - last.begin - 1);
      close = t_.substr(last.fields.back().value_end, last.end - 1 - last.fields.back().value_end);
      if (last.fields.size() >= 2) sep = t_.substr(last.fields[0].value_end, last.fields[1].key_begin - last.fields[0].value_end);
    }
    for (std::string* s : {&open, &sep, &close})
      if (s->find_first_of("#\n") != std::string::npos) *s = s == &sep ? ", " : " ";
    std::string table = "{" + open;
    for (size_t i = 0; i < fields.size(); ++i)
      table += (i ? sep : "") + pair_text(&last, fields[i].first, fields[i].second, a.kind, "");
    table += close + "}";

    // A last element on a line of its own: the new one goes on the next
    // line, indented as it is; else after it on the same line.
    size_t line_start = last.begin;
    while (line_start > 0 && (t_[line_start - 1] == ' ' || t_[line_start - 1] == '\t')) --line_start;
    const bool own_line = line_start == 0 || t_[line_start - 1] == '\n';
    const std::string indent = t_.substr(line_start, last.begin - line_start);
    std::string gap = own_line ? "," + line_eol(line_start) + indent : ", ";
    size_t q = last.end;
    while (q < a.close && (t_[q] == ' ' || t_[q] == '\t')) ++q;
    if (q < a.close && t_[q] == ',') {
      // A trailing comma: the new element takes one too.
      if (own_line) {
        size_t end = q;
        while (end < t_.size() && t_[end] != '\n') ++end;
        t_.insert(end < t_.size() ? end + 1 : end, indent + table + "," + line_eol(end < t_.size() ? end + 1 : end));
      } else {
        t_.insert(q + 1, " " + table + ",");
      }
    } else {
      t_.insert(last.end, gap + table);
    }
  }

  std::string& t_;
  const Scan& s_;
  std::string eol_;
};

// What each entry says, for checking that an edit reads back as meant.
struct Said {
  std::optional<ItemKind> kind;
  std::vector<std::pair<std::string, FieldValue>> fields;  // sorted by key
  bool operator==(const Said&) const = default;
};

std::vector<Said> said_by(const std::vector<Entry>& entries) {
  std::vector<Said> out;
  for (const Entry& e : entries) {
    Said s{e.kind, {}};
    for (const Field& f : e.fields) s.fields.emplace_back(f.key, f.value);
    std::sort(s.fields.begin(), s.fields.end());
    out.push_back(std::move(s));
  }
  // Items in their kinds' order, the panel first: what the reader sees.
  std::stable_sort(out.begin(), out.end(), [](const Said& a, const Said& b) {
    return (a.kind ? int(*a.kind) : -1) < (b.kind ? int(*b.kind) : -1);
  });
  return out;
}

// The index in said_by() order of an item, or npos.
size_t said_index(const std::vector<Said>& said, std::optional<ItemKind> kind, size_t index) {
  for (size_t i = 0, n = 0; i < said.size(); ++i)
    if (said[i].kind == kind && n++ == index) return i;
  return std::string::npos;
}

void say(Said& s, const std::string& key, const std::optional<FieldValue>& v) {
  auto at = std::find_if(s.fields.begin(), s.fields.end(), [&](const auto& f) { return f.first == key; });
  if (at != s.fields.end()) s.fields.erase(at);
  if (v) s.fields.emplace_back(key, *v);
  std::sort(s.fields.begin(), s.fields.end());
}

std::string describe(const std::vector<Entry>& entries, int line) {
  const Entry* found = nullptr;
  for (const Entry& e : entries) {
    int last = e.line;
    for (const Field& f : e.fields) last = std::max(last, f.line);
    if (line >= e.line && line <= last) found = &e;
  }
  if (!found) return "";
  if (!found->kind) return "the panel";
  size_t n = 0;
  for (const Entry& e : entries) {
    if (&e == found) break;
    n += e.kind == found->kind;
  }
  for (const Field& f : found->fields)
    if (const std::string* s = std::get_if<std::string>(&f.value); s && (f.key == "module" || f.key == "text"))
      return std::string(item_key(*found->kind)) + " '" + one_line(*s) + "'";
  return std::string(item_key(*found->kind)) + " " + std::to_string(n + 1);
}

// "NAME:LINE: problem" told as "item: problem" where the line is an item's.
std::string refusal(const std::string& message, const std::string& name, const std::string& text) {
  if (message.compare(0, name.size() + 1, name + ":") != 0) return message;
  size_t p = name.size() + 1, q = p;
  while (q < message.size() && message[q] >= '0' && message[q] <= '9') ++q;
  if (q == p || message.compare(q, 2, ": ") != 0) return message;
  const int line = std::atoi(message.c_str() + p);
  const std::string problem = message.substr(q + 2);
  try {
    const std::string what = describe(scan_text(text, name).entries, line);
    return what.empty() ? problem : what + ": " + problem;
  } catch (const LayoutError&) {
    return problem;
  }
}

std::string errno_text(int error) { return std::strerror(error); }

// Writes the whole text to a new file beside `path`, flushes it to the disk
// and renames it over `path`.
void write_atomically(const std::string& path, const std::string& text) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& problem) { throw LayoutError(one_line(path) + ": cannot be saved (" + problem + ")"); };
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) fail(ec.message());
    target = (link.is_absolute() ? link : fs::path(path).parent_path() / link).lexically_normal().string();
  }
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) fail("it is not a regular file");
  if (!exists && errno != ENOENT) fail(path_problem(errno));
  fs::path dir = fs::path(target).parent_path();
  if (dir.empty()) dir = ".";
  if (std::string problem = folder_problem(dir.string()); !problem.empty()) fail("its folder: " + problem);
  const std::string base = fs::path(target).filename().string();

  std::random_device seed;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (dir / ("." + base + ".saving-" + std::to_string(seed() % 1000000))).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) fail(path_problem(errno));
  }
  if (fd < 0) fail("no name for a new file beside it");
  auto abandon = [&](const std::string& problem) {
    ::close(fd);
    ::unlink(temp.c_str());
    fail(problem);
  };
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) abandon(errno_text(errno));
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) abandon(errno_text(n < 0 ? errno : ENOSPC));
    done += size_t(n);
  }
  if (::fsync(fd) != 0) abandon(errno_text(errno));
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    fail(errno_text(errno));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail(errno_text(error));
  }
  // The rename itself reaches the disk with the folder.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

std::string LayoutDocument::new_panel_text() {
  return "[panel]\nwidth = " + format_number(LayoutDefaults::PanelWidth, "") +
         "\nheight = " + format_number(LayoutDefaults::PanelHeight, "") + "\nbackground = \"" +
         LayoutDefaults::Background + "\"\n";
}

void LayoutDocument::read(std::string text) {
  Layout layout = parse_layout(text, path_);
  const toml::table root = toml_reading::parse<LayoutError>(text, path_);
  Scan scan = scan_text(text, path_);
  cross_check(scan, root, path_);
  text_ = std::move(text);
  layout_ = std::move(layout);
  entries_ = std::move(scan.entries);
  arrays_ = std::move(scan.arrays);
}

LayoutDocument LayoutDocument::from_text(std::string text, const std::string& name) {
  LayoutDocument d;
  d.path_ = name;
  d.read(std::move(text));
  return d;
}

LayoutDocument LayoutDocument::open(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // A new layout: its folder must be there for the first save to succeed.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (std::string problem = folder_problem(folder); !problem.empty())
      throw LayoutError(one_line(path) + ": cannot be created (its folder " + one_line(folder) + ": " + problem + ")");
    LayoutDocument d = from_text(new_panel_text(), path);
    d.on_disk_ = false;
    return d;
  }
  LayoutDocument d = from_text(toml_reading::read_file<LayoutError>(path), path);
  d.saved_text_ = d.text_;
  d.on_disk_ = true;
  return d;
}

const LayoutDocument::Entry* LayoutDocument::panel_entry() const {
  for (const Entry& e : entries_)
    if (!e.kind) return &e;
  return nullptr;
}

const LayoutDocument::Entry* LayoutDocument::entry_of(ItemRef item) const {
  size_t n = 0;
  for (const Entry& e : entries_)
    if (e.kind == item.kind && n++ == item.index) return &e;
  return nullptr;
}

namespace {
std::optional<FieldValue> value_in(const LayoutDocument::Entry* e, std::string_view key) {
  if (e)
    for (const Field& f : e->fields)
      if (f.key == key) return f.value;
  return std::nullopt;
}
}  // namespace

std::optional<FieldValue> LayoutDocument::value(ItemRef item, std::string_view key) const {
  return value_in(entry_of(item), key);
}
std::optional<FieldValue> LayoutDocument::panel_value(std::string_view key) const { return value_in(panel_entry(), key); }

std::string LayoutDocument::apply(const LayoutEdit& edit) {
  using Op = LayoutEdit::Change::Op;
  std::string text = text_;
  Scan scan{entries_, arrays_};
  std::vector<Said> expected = said_by(entries_);
  try {
    for (const LayoutEdit::Change& c : edit.changes()) {
      auto entry = [&](std::optional<ItemKind> kind, size_t index) -> const Entry& {
        size_t n = 0;
        for (const Entry& e : scan.entries)
          if (e.kind == kind && n++ == index) return e;
        throw LayoutError(kind ? "there is no " + std::string(item_key(*kind)) + " " + std::to_string(index + 1)
                               : std::string("the layout has no panel table"));
      };
      std::optional<ItemKind> kind;
      if (c.op != Op::SetPanel) kind = c.item.kind;
      Splicer splice(text, scan);
      switch (c.op) {
        case Op::SetPanel:
        case Op::Set:
          splice.set(entry(kind, c.item.index), c.key, c.value, kind);
          say(expected[said_index(expected, kind, c.item.index)], c.key, c.value);
          break;
        case Op::RemoveKey:
          splice.remove_key(entry(kind, c.item.index), c.key);
          say(expected[said_index(expected, kind, c.item.index)], c.key, std::nullopt);
          break;
        case Op::Append: {
          splice.append(c.item.kind, c.fields);
          Said s{c.item.kind, {}};
          for (const auto& [key, value] : c.fields) say(s, key, value);
          size_t at = expected.size();
          while (at > 0 && expected[at - 1].kind && *expected[at - 1].kind > c.item.kind) --at;
          expected.insert(expected.begin() + long(at), std::move(s));
          break;
        }
        case Op::Remove:
          splice.remove(entry(kind, c.item.index));
          expected.erase(expected.begin() + long(said_index(expected, kind, c.item.index)));
          break;
      }
      scan = scan_text(text, path_);
    }
    LayoutDocument next;
    next.path_ = path_;
    next.read(text);
    if (said_by(next.entries_) != expected)
      return "the layout editor could not write this change safely (the file would read differently)";
    text_ = std::move(next.text_);
    layout_ = std::move(next.layout_);
    entries_ = std::move(next.entries_);
    arrays_ = std::move(next.arrays_);
    return "";
  } catch (const LayoutError& e) {
    return refusal(e.what(), path_, text);
  }
}

void LayoutDocument::replace_text(std::string text) {
  LayoutDocument next;
  next.path_ = path_;
  next.read(std::move(text));
  text_ = std::move(next.text_);
  layout_ = std::move(next.layout_);
  entries_ = std::move(next.entries_);
  arrays_ = std::move(next.arrays_);
}

bool LayoutDocument::reload() {
  std::string text = toml_reading::read_file<LayoutError>(path_);
  if (text == text_) {
    saved_text_ = text_;
    on_disk_ = true;
    return false;
  }
  replace_text(std::move(text));
  saved_text_ = text_;
  on_disk_ = true;
  return true;
}

void LayoutDocument::save() { save_as(path_); }

void LayoutDocument::save_as(const std::string& path) {
  write_atomically(path, text_);
  if (path != path_) {
    path_ = path;
    layout_.path = path;
  }
  saved_text_ = text_;
  on_disk_ = true;
}

}  // namespace panel
