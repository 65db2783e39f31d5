// A gauge module file, opened and checked: the composition of the loading
// steps (the file's bytes checked, host/load/elf_check.h; a private copy
// loaded, loaded_copies.h; its segments, module_segments.h; the walk from
// its exports to its gauge, gauge_declaration.h; its element tree,
// element_tree.h and element_checks.h; its mouse list, mouse_list.h; its
// bitmaps, bitmap_notes.h). Every pointer followed from a module's
// declarations is first checked to lie inside the module's loaded image, so
// a broken or hostile file is refused with a message rather than crashing. Opening runs the module's load-time code: the panel's own
// process never does it (host/contain/described_module.h); a worker does,
// and so do tests and the probe's --in-process.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauge.h"
#include "host/load/bitmap.h"
#include "host/load/bitmap_notes.h"
#include "host/load/data_symbols.h"
#include "host/load/element_description.h"
#include "host/load/element_tree.h"
#include "host/load/elf_check.h"
#include "host/load/hex_id.h"
#include "host/load/module_folder.h"
#include "host/load/module_name.h"
#include "host/load/module_record.h"
#include "host/load/module_segments.h"

namespace panel {

// A module that cannot be used; the message names the file and the problem.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ModuleFile final : public ModuleRecord {
 public:
  // Opens a module file and checks it. Throws ModuleError naming the file and
  // the first problem.
  // `contents`, when given, is where the bytes are read from (a private
  // copy the host made, "/proc/self/fd/N"); `path` names the module in
  // messages.
  static std::unique_ptr<ModuleFile> open(const std::string& path, const std::string& contents = "");
  // Opens and checks; null with every problem in `problems` when refused.
  static std::unique_ptr<ModuleFile> open(const std::string& path, const std::string& contents,
                                          std::vector<std::string>& problems);
  // Every problem of a module file; empty when it is a good module.
  static std::vector<std::string> problems(const std::string& path, const std::string& contents = "");
  // The first problem that the file shows without being loaded (no such
  // file, no shared library, no Linkage or ImportTable in its dynamic symbol
  // table); empty when the file may be handed to the loader. None of the
  // file's code runs.
  static std::string file_problem(const std::string& path);

  ~ModuleFile() override;
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  frame::GaugeHeader& gauge() const { return *gauge_; }
  frame::Linkage& linkage() const { return *linkage_; }
  frame::ImportTable& imports() const { return *imports_; }
  frame::ElementHeader* root() const { return elements_.front().element; }
  const std::vector<ElementInfo>& elements() const { return elements_; }

  // Whether [p, p + n) lies in a readable (writable) segment of the module,
  // and p is a multiple of `align` (a record's alignment: the host reads the
  // record's fields in place).
  bool readable(const void* p, size_t n, size_t align = 1) const { return segments_.readable(p, n, align); }
  bool writable(const void* p, size_t n, size_t align = 1) const { return segments_.writable(p, n, align); }
  bool executable(const void* fn) const { return segments_.executable(fn); }

  // Walks and checks the declarations afresh, as they stand in the loaded
  // image now (the bitmaps, which lie in read-only notes, are read once).
  // Returns every problem; empty when the module is good. The fuzz target of
  // the declaration walk changes the image between calls.
  std::vector<std::string> check_declarations();

  // Checks a mouse area list the module declares or hands to the host.
  // Returns the problems found; the list is safe to walk when none are.
  std::vector<std::string> check_mouse_list(const frame::MouseArea* list) const;

  // What the walk found that a maker should hear of but the host does not
  // refuse, each one line naming the element (as numbered in tree order)
  // and the row or entry: a calibration out of order or listed against the
  // needle's travel, a row count beyond its table, a list ended by luck.
  const std::vector<std::string>& findings() const { return findings_; }

 private:
  ModuleFile() = default;
  void collect_problems(std::vector<std::string>& out);
  void collect_declaration_problems(std::vector<std::string>& out);
  void read_bitmaps(std::vector<std::string>& out);

  void fill_record();

  std::string contents_;    // where the bytes come from; empty: path_
  std::string notes_path_;  // the private copy the notes are read from
  std::string copy_key_;    // the private copy the loader mapped (host/load/loaded_copies.h)
  void* handle_ = nullptr;
  ModuleSegments segments_;
  DataSymbols symbols_;
  std::vector<std::string> findings_;
  frame::Linkage* linkage_ = nullptr;
  frame::ImportTable* imports_ = nullptr;
  frame::GaugeHeader* gauge_ = nullptr;
  std::vector<ElementInfo> elements_;
  std::set<int32_t> malformed_;
  bool bitmaps_read_ = false;
  std::vector<std::string> bitmap_problems_;
};

}  // namespace panel
