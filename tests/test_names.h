// Names of parameterised test cases made from their values, for cases that
// carry no name of their own: the value written out as a test name may be
// written (letters, digits and underscores), the same from run to run.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace panel::test {

// Letters and digits are kept, a space or line break becomes an underscore,
// and the signs a value is written with are spelled out ("-1.5" is
// "Minus1Point5", "Ctrl++" is "CtrlPlusPlus"); an empty text is "Empty".
inline std::string test_name(std::string_view text) {
  std::string name;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      name += ch;
    } else if (std::isspace(c)) {
      if (!name.empty() && name.back() != '_') name += '_';
    } else {
      switch (ch) {
        case '+': name += "Plus"; break;
        case '-': name += "Minus"; break;
        case '.': name += "Point"; break;
        case '=': name += "Equals"; break;
        default: name += '_'; break;
      }
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Empty" : name;
}

// A number as a test name writes it: 0.25 is "0Point25", -3 is "Minus3".
inline std::string test_name(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return test_name(text);
}

}  // namespace panel::test
