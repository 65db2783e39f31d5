// Reading panel files with toml++: every problem is told as "FILE:LINE:
// problem", the line taken from the node it is about.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "host/load/regular_file.h"

namespace panel::toml_reading {

// Layouts and scenarios are a few kilobytes; a file beyond this is no panel file.
inline constexpr size_t MaxFileBytes = 4u << 20;

// The whole text of a regular file of at most MaxFileBytes; throws
// E("FILE: problem") for anything else (a folder, a FIFO, a device, a link
// that loops, a file too large).
template <typename E>
std::string read_file(const std::string& path) {
  std::string text;
  if (std::string problem = read_regular_file(path, MaxFileBytes, text); !problem.empty())
    throw E(one_line(path) + ": " + problem);
  return text;
}

// Throws E with "name:line: problem".
// A node taken from another file keeps that file's name.
template <typename E>
[[noreturn]] void fail(const std::string& name, const toml::node& at, const std::string& problem) {
  const std::string& file = at.source().path ? *at.source().path : name;
  throw E(file + ":" + std::to_string(at.source().begin.line) + ": " + problem);
}
template <typename E>
[[noreturn]] void fail_at_line(const std::string& name, int line, const std::string& problem) {
  throw E(name + ":" + std::to_string(line) + ": " + problem);
}

// Parses the text; a syntax error is told with its line.
template <typename E>
toml::table parse(std::string_view text, const std::string& name) {
  try {
    return toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    fail_at_line<E>(name, int(e.source().begin.line), std::string(e.description()));
  }
}

// A key the format does not know is an error: most are typing mistakes.
template <typename E>
void only_keys(const std::string& name, const toml::table& table, std::initializer_list<std::string_view> known,
               std::string_view what) {
  for (auto&& [key, node] : table) {
    bool found = false;
    for (std::string_view k : known) found = found || key.str() == k;
    if (!found) fail<E>(name, node, "unknown key '" + std::string(key.str()) + "' in " + std::string(what));
  }
}

inline bool is_number(const toml::node& node) { return node.is_integer() || node.is_floating_point(); }

template <typename E>
double number(const std::string& name, const toml::node& node, std::string_view key) {
  if (node.is_integer()) return double(node.as_integer()->get());
  if (node.is_floating_point()) {
    const double v = node.as_floating_point()->get();
    if (v != v || v - v != 0) fail<E>(name, node, std::string(key) + " must be a finite number");
    return v;
  }
  fail<E>(name, node, std::string(key) + " must be a number");
}

template <typename E>
const toml::node& required(const std::string& name, const toml::table& table, std::string_view key,
                           std::string_view what) {
  const toml::node* node = table.get(key);
  if (!node) fail<E>(name, table, std::string(what) + " needs '" + std::string(key) + "'");
  return *node;
}

template <typename E>
double required_number(const std::string& name, const toml::table& table, std::string_view key,
                       std::string_view what) {
  return number<E>(name, required<E>(name, table, key, what), key);
}

// A number from lo to hi; the range is told when it lies outside.
template <typename E>
double number_in(const std::string& name, const toml::node& node, std::string_view key, double lo, double hi,
                 std::string_view unit) {
  const double v = number<E>(name, node, key);
  if (!(v >= lo && v <= hi)) {
    std::ostringstream range;
    range << key << " must lie from " << lo << " to " << hi;
    if (!unit.empty()) range << " " << unit;
    fail<E>(name, node, range.str());
  }
  return v;
}

// A whole number from 0 to 2^32 - 1.
template <typename E>
uint32_t unsigned32(const std::string& name, const toml::node& node, std::string_view key) {
  if (!node.is_integer()) fail<E>(name, node, std::string(key) + " must be a whole number");
  const int64_t v = node.as_integer()->get();
  if (v < 0 || v > int64_t(UINT32_MAX)) fail<E>(name, node, std::string(key) + " must lie from 0 to 4294967295");
  return uint32_t(v);
}

// An array of tables (the [[name]] sections); none gives null.
template <typename E>
const toml::array* tables(const std::string& name, const toml::table& root, std::string_view key) {
  const toml::node* node = root.get(key);
  if (!node) return nullptr;
  const toml::array* array = node->as_array();
  if (!array || !array->is_array_of_tables())
    fail<E>(name, *node, "'" + std::string(key) + "' must be written as [[" + std::string(key) + "]] sections");
  return array;
}

}  // namespace panel::toml_reading
