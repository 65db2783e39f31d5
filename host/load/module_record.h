// What the host knows of a gauge module without running any of its code:
// the file it came from, the gauge's name, version and default width, its
// elements as drawing sees them, the tokens they bind, the mouse areas it
// declares, and the bitmaps read from the file's notes.
//
// The panel's own process fills one from the module's file (the notes) and
// from the description its worker sends (host/contain/description.h), once
// that description has passed the same checks a module file passes. A
// module opened in this process (ModuleFile, for tests and the probe's
// --in-process) fills the same record from its own walk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/geometry.h"
#include "frame/mouse.h"
#include "host/load/bitmap.h"
#include "host/load/element_description.h"
#include "host/load/module_copy.h"

namespace panel {

// One entry of the mouse area list a gauge declares, as data: whether it
// has a mouse function is all the host may know of the function.
struct DeclaredMouseArea {
  frame::MouseAreaKind kind{};
  frame::Box box{};
  frame::Cursor cursor{};
  uint32_t help_id = 0;
  uint32_t mouse_flags = 0;
  uint32_t key_event = 0;
  bool has_function = false;

  bool operator==(const DeclaredMouseArea& o) const {
    return kind == o.kind && box.x == o.box.x && box.y == o.box.y && box.width == o.box.width && box.height == o.box.height &&
           cursor == o.cursor && help_id == o.help_id && mouse_flags == o.mouse_flags && key_event == o.key_event &&
           has_function == o.has_function;
  }
};

class ModuleRecord {
 public:
  ModuleRecord() = default;
  virtual ~ModuleRecord() = default;
  ModuleRecord(const ModuleRecord&) = delete;
  ModuleRecord& operator=(const ModuleRecord&) = delete;

  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }  // the deliverable: the file name without ".so"
  const std::string& gauge_name() const { return gauge_name_; }
  uint32_t header_version() const { return header_version_; }
  uint32_t default_width_mm() const { return default_width_mm_; }
  // The elements as drawing sees them, in tree order.
  const std::vector<ElementDescription>& descriptions() const { return descriptions_; }
  // Every token an element binds, in tree order, each once.
  const std::vector<uint32_t>& bound_tokens() const { return bound_tokens_; }
  // The mouse area list the gauge header declares (header version 700), without its end.
  const std::vector<DeclaredMouseArea>& declared_mouse_areas() const { return declared_mouse_areas_; }
  const std::map<int32_t, Bitmap>& bitmaps() const { return bitmaps_; }
  const Bitmap* bitmap(int32_t id) const;
  // The module's own tooltip texts by help id, read from its file's notes
  // (frame/tooltips.h); empty for an id it has none for.
  const std::map<uint32_t, std::string>& own_tooltips() const { return tooltips_; }
  std::string own_tooltip(uint32_t help_id) const {
    const auto it = tooltips_.find(help_id);
    return it == tooltips_.end() ? std::string() : it->second;
  }
  // A bitmap by an id reckoned beyond 32 bits (an icon's state, a moving
  // image's window): none when the id is no 32-bit id.
  const Bitmap* bitmap_at(int64_t id) const;
  frame::Size background_size() const;

  // The private copy the gauge's trial tried and its worker runs; null for
  // a module opened in this process.
  const std::shared_ptr<const ModuleCopy>& copy() const { return copy_; }

 protected:
  std::string path_;
  std::string name_;
  std::string gauge_name_;
  uint32_t header_version_ = 0;
  uint32_t default_width_mm_ = 0;
  std::vector<ElementDescription> descriptions_;
  std::vector<uint32_t> bound_tokens_;
  std::vector<DeclaredMouseArea> declared_mouse_areas_;
  std::map<int32_t, Bitmap> bitmaps_;
  std::map<uint32_t, std::string> tooltips_;
  std::shared_ptr<const ModuleCopy> copy_;
};

// The module file name without its folder and ".so".
std::string module_stem(const std::string& path);

}  // namespace panel
