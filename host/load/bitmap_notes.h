// The bitmaps a module file carries in its notes ("GAUGEBMP" entries, the
// resource id in the type word, a BMP file as the descriptor), read from
// the file without loading it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/load/bitmap.h"

namespace panel {

// Each problem found is added to `problems`; the ids of bitmaps that are
// there but malformed go to `malformed`.
void read_bitmap_notes(const std::string& path, std::map<int32_t, Bitmap>& bitmaps, std::set<int32_t>& malformed,
                       std::vector<std::string>& problems);

}  // namespace panel
