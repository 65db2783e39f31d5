// The lines one text differs from another by, for tests that say exactly
// which lines an edit changes: "-N: old line" for a line of the first text
// that is gone, "+N: new line" for a line of the second that is new, each
// numbered in its own text, in order, one to a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panel::testing {

inline std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

inline std::string line_diff(std::string_view before, std::string_view after) {
  const std::vector<std::string> a = lines_of(before), b = lines_of(after);
  // The longest common subsequence of lines, by dynamic programming.
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::string out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i;
      ++j;
    } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      out += "-" + std::to_string(i + 1) + ": " + a[i] + "\n";
      ++i;
    } else {
      out += "+" + std::to_string(j + 1) + ": " + b[j] + "\n";
      ++j;
    }
  }
  return out;
}

}  // namespace panel::testing
