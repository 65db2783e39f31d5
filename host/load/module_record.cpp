/*
 * Looks up a filled record's bitmaps by id and derives a module's name from its path; a missing
 * bitmap gives null, a missing background a zero size.
 */
#include "module_record.h"

#include <filesystem>

namespace panel {

const Bitmap* ModuleRecord::bitmap(int32_t id) const {
  auto it = bitmaps_.find(id);
  return it == bitmaps_.end() ? nullptr : &it->second;
}

const Bitmap* ModuleRecord::bitmap_at(int64_t id) const {
  // An id that changes when cut to 32 bits is refused: 4294967297 would otherwise find bitmap 1.
  return id == int64_t(int32_t(id)) ? bitmap(int32_t(id)) : nullptr;
}

frame::Size ModuleRecord::background_size() const {
  const Bitmap* b = descriptions_.empty() ? nullptr : bitmap(descriptions_.front().resource_id);
  return b ? frame::Size{b->width, b->height} : frame::Size{0, 0};
}

std::string module_stem(const std::string& path) {
  std::string stem = std::filesystem::path(path).filename().string();
  if (stem.size() > 3 && stem.ends_with(".so")) stem.resize(stem.size() - 3);
  return stem;
}

}  // namespace panel
