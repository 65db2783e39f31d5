/*
 * Picks the notes of one name out of a module file, decodes each descriptor as a bitmap and stores
 * it under the id from the type word, or records why it could not.
 */
#include "bitmap_notes.h"

#include "host/load/file_notes.h"
#include "host/load/hex_id.h"

namespace panel {

namespace {

constexpr char BitmapNoteName[] = "GAUGEBMP";

}  // namespace

void read_bitmap_notes(const std::string& path, std::map<int32_t, Bitmap>& bitmaps, std::set<int32_t>& malformed,
                       std::vector<std::string>& out) {
  for_each_note(read_file_notes(path), [&](std::string_view name, uint32_t type, std::string_view desc) {
    // The closing zero byte is part of the compared name, since sizeof counts it: nine bytes must
    // match, not eight.
    if (name != std::string_view(BitmapNoteName, sizeof BitmapNoteName)) return;
    const int32_t id = int32_t(type);
    Bitmap bitmap;
    std::string why;
    if (bitmaps.count(id)) out.push_back("carries bitmap " + hex_id(id) + " twice");
    else if (!decode_bmp(reinterpret_cast<const uint8_t*>(desc.data()), desc.size(), bitmap, why)) {
      out.push_back("bitmap " + hex_id(id) + " is malformed: " + why);
      malformed.insert(id);
    } else bitmaps.emplace(id, std::move(bitmap));
  });
}

}  // namespace panel
