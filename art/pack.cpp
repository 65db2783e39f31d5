/*
 * Collects encoded bitmaps, lays them out as a sequence of ELF notes and writes that to disk. The
 * painter's entry point creates the pack, hands it to the callback to be filled, and writes it
 * only if the callback returns without throwing. Entries keep the order in which they were added.
 */
#include "pack.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <stdexcept>

namespace art {

void ResourcePack::add(uint32_t id, const Image& image, Depth depth) {
  for (auto& e : entries_)
    if (e.id == id) throw std::runtime_error("bitmap id painted twice: " + std::to_string(id));
  entries_.push_back({id, encode_bmp(image, depth), image});
}

// Stores an empty image beside the bytes; its width of 0 makes write() skip the entry when it
// saves previews.
void ResourcePack::add_encoded(uint32_t id, std::vector<uint8_t> bmp) { entries_.push_back({id, std::move(bmp), {}}); }

std::vector<uint8_t> ResourcePack::bytes() const {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto pad = [&] {
    while (out.size() % 4) out.push_back(0);
  };
  for (auto& e : entries_) {
    // The sizes in the note header leave out the padding. The name counts 9 bytes with its
    // terminating zero, which the loop below also writes, so after the 12-byte header it ends at
    // 21 and is padded to 24.
    put32(sizeof(NoteName));
    put32(uint32_t(e.bmp.size()));
    put32(e.id);
    for (char c : NoteName) out.push_back(uint8_t(c));
    pad();
    out.insert(out.end(), e.bmp.begin(), e.bmp.end());
    pad();
  }
  return out;
}

void ResourcePack::write(const std::string& path) const {
  auto data = bytes();
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
  if (const char* dir = std::getenv("PANEL_ART_PREVIEW")) {
    for (auto& e : entries_) {
      if (e.image.width == 0) continue;
      char name[32];
      std::snprintf(name, sizeof name, "/0x%04X.png", e.id);
      write_png(e.image, std::string(dir) + name);
    }
  }
}

// Returns 2 for a wrong argument count, 1 when painting or writing throws a standard exception,
// and 0 on success.
int run_painter(int argc, char** argv, void (*paint)(ResourcePack& pack)) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n  paints the module's bitmaps into the resource pack OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    ResourcePack pack;
    paint(pack);
    pack.write(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}

}  // namespace art
