// A worker's description of its module, as arbitrary bytes: the host reads
// it and checks it against the bitmaps of the module the description names
// (read from the shipped module files' notes, as the host reads them; no
// module code runs). Whatever it is sent, the host neither crashes nor
// misreads: a description it accepts comes through the wire again unchanged.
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

// Each shipped module's bitmaps by its gauge's name, and the fixture's. The
// modules are opened once, here in the fuzzer's process, only to learn
// their names; the bitmaps are read from the files' notes as the host does.
const std::map<std::string, Bitmaps>& bitmaps_by_gauge() {
  static const auto* by_name = [] {
    auto* out = new std::map<std::string, Bitmaps>;
    std::vector<std::string> files = panel::find_module_files(PANEL_FUZZ_MODULE_DIR);
    files.push_back(PANEL_FUZZ_MODULE);
    for (const std::string& file : files) {
      Bitmaps b;
      panel::read_bitmap_notes(file, b.bitmaps, b.malformed, b.problems);
      (*out)[panel::ModuleFile::open(file).release()->gauge_name()] = std::move(b);
    }
    return out;
  }();
  return *by_name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  panel::contain::ModuleDescription d;
  if (!panel::contain::read_description(bytes, d)) return 0;
  const auto& all = bitmaps_by_gauge();
  // Checked against the bitmaps of the module it names (the fixture's when
  // it names none shipped).
  auto it = all.find(d.gauge_name);
  const Bitmaps& b = it != all.end() ? it->second : all.at("TestElements");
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
