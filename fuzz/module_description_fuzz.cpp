// A worker's description of its module, as arbitrary bytes: the host reads
// it and checks it against the bitmaps of the test fixture (read from the
// file's notes, as the host reads them; no module code runs). The seeds are
// the descriptions of every shipped module and of the fixtures. Whatever it
// is sent, the host neither crashes nor misreads: every problem it finds is
// one printable line, and a description it accepts comes through the wire
// again unchanged.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/contain/description.h"
#include "host/load/module_file.h"

namespace {

struct Bitmaps {
  std::map<int32_t, panel::Bitmap> bitmaps;
  std::set<int32_t> malformed;
  std::vector<std::string> problems;
};

const Bitmaps& fixture_bitmaps() {
  static const auto* b = [] {
    auto* out = new Bitmaps;
    panel::read_bitmap_notes(PANEL_FUZZ_MODULE, out->bitmaps, out->malformed, out->problems);
    return out;
  }();
  return *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  panel::contain::ModuleDescription d;
  if (!panel::contain::read_description(bytes, d)) return 0;
  const Bitmaps& b = fixture_bitmaps();
  const std::vector<std::string> problems = panel::contain::check_description(d, b.bitmaps, b.malformed, b.problems);
  for (const std::string& p : problems)
    for (char c : p)
      if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();  // every problem is one printable line
  if (problems.empty()) {
    std::string again;
    panel::contain::write_description(again, d);
    panel::contain::ModuleDescription back;
    if (!panel::contain::read_description(again, back) || !(back == d)) __builtin_trap();
  }
  return 0;
}
