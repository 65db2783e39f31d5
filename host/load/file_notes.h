// The note segments of a module file as they lie on disk: what the module
// carries beside its code (its bitmaps) is read from the file itself, so
// nothing of the loaded image (which the module's code may change) is
// trusted for it, and none of its code runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// The bytes of each note segment; the file's headers were checked before
// (host/load/elf_check.h), so every segment lies inside the file.
std::vector<std::string> read_file_notes(const std::string& path);

// Each note entry of the segments, in order: its name as stored (its
// size counts the terminator), its type word and its descriptor. A truncated entry ends
// its segment's walk.
void for_each_note(const std::vector<std::string>& segments,
                   const std::function<void(std::string_view name, uint32_t type, std::string_view desc)>& each);

}  // namespace panel
