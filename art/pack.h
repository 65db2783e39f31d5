// The resource pack of one module: every bitmap as an ELF note whose type is
// the resource id and whose description is the BMP file. The build links the
// pack into the module's allocated note section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace art {

// The note name that marks a bitmap resource.
inline constexpr char NoteName[] = "GAUGEBMP";

class ResourcePack {
 public:
  void add(uint32_t id, const Image& image, Depth depth);
  void add_encoded(uint32_t id, std::vector<uint8_t> bmp);
  std::vector<uint8_t> bytes() const;
  // Writes the pack, and a PNG of every bitmap beside it when PANEL_ART_PREVIEW names a folder.
  void write(const std::string& path) const;

 private:
  struct Entry {
    uint32_t id;
    std::vector<uint8_t> bmp;
    Image image;
  };
  std::vector<Entry> entries_;
};

// The main of every module's painter: paints into a pack and writes it to
// argv[1]. Returns the process exit status.
int run_painter(int argc, char** argv, void (*paint)(ResourcePack& pack));

}  // namespace art
