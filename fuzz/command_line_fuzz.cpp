// The panel command's command line, parsed and checked as `panel` does
// before it runs anything (no window opens, no file is read or written).
// Each input is the arguments after the program's name, separated by NULs.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t MaxArguments = 64;
  std::vector<std::string> args{"panel"};
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= text.size() && args.size() <= MaxArguments;) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (size == 0) args.pop_back();
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  panel::CommandLine line;
  std::ostringstream out, err;
  const int status = line.parse(int(argv.size()), argv.data(), out, err);
  if (status != panel::CommandLine::Proceed && status != 0 && status != 2) __builtin_trap();
  return 0;
}
