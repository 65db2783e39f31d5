/*
 * Copies and recolours keyed bitmaps, reduces their colours and serialises them as BMP or PNG. A
 * pixel of 0 is the key throughout: it is left out of the colour counts, and a colour averaged to
 * black is nudged off it. Both colour reduction and palette building count the distinct colours
 * and call the same median cut when there are too many. The 8-bit encoder then looks each pixel up
 * in that palette, falling back on the nearest entry.
 */
#include "image.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <stdexcept>

namespace art {

Image crop(const Image& source, int x, int y, int w, int h) {
  Image out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int sx = x + i, sy = y + j;
      // Pixels outside the source are left at the 0 they were created with, so x and y may be
      // negative and the region may overhang any edge.
      if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height) out.at(i, j) = source.at(sx, sy);
    }
  return out;
}

Image fill_shown(const Image& source, uint32_t colour) {
  Image out = source;
  for (auto& p : out.pixels)
    if (p != 0) p = colour;
  return out;
}

Image mirrored_left_right(const Image& source) {
  Image out(source.width, source.height);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) out.at(source.width - 1 - x, y) = source.at(x, y);
  return out;
}

namespace {

// Low byte first, as BMP files require whatever the byte order of the machine; put32 builds on
// this by writing the low half first.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Squared distance with green weighted most and blue least. The largest result is 255 * 255 * 9 =
// 585225, well within an int.
int distance2(uint32_t a, uint32_t b) {
  int dr = channel(a, 16) - channel(b, 16), dg = channel(a, 8) - channel(b, 8), db = channel(a, 0) - channel(b, 0);
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// Median cut over the non-key colours, weighted by how often they occur.
std::vector<uint32_t> median_cut(const std::map<uint32_t, size_t>& counts, size_t boxes_wanted) {
  struct Entry { uint32_t colour; size_t count; };
  std::vector<std::vector<Entry>> boxes(1);
  for (auto [c, n] : counts) boxes[0].push_back({c, n});
  // Returns the widest channel spread in a box and reports which channel has it. The strict
  // comparison below settles ties in the order red, green, blue.
  auto range_of = [](const std::vector<Entry>& box, int& shift_out) {
    int best = -1;
    for (int shift : {16, 8, 0}) {
      int lo = 255, hi = 0;
      for (auto& e : box) { lo = std::min(lo, channel(e.colour, shift)); hi = std::max(hi, channel(e.colour, shift)); }
      if (hi - lo > best) { best = hi - lo; shift_out = shift; }
    }
    return best;
  };
  while (boxes.size() < boxes_wanted) {
    size_t pick = boxes.size();
    int pick_range = 0, pick_shift = 16;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].size() < 2) continue;
      int shift = 16;
      int r = range_of(boxes[i], shift);
      if (r > pick_range) { pick_range = r; pick = i; pick_shift = shift; }
    }
    // The colours in a box are distinct, so a box of two or more has a spread of at least 1.
    // Nothing was picked, therefore, only when each box is down to one colour, and the palette
    // comes out shorter than asked.
    if (pick == boxes.size()) break;
    auto& box = boxes[pick];
    std::sort(box.begin(), box.end(), [&](const Entry& a, const Entry& b) { return channel(a.colour, pick_shift) < channel(b.colour, pick_shift); });
    size_t total = 0, half = 0, cut = 1;
    for (auto& e : box) total += e.count;
    // Cuts where the running count reaches half the pixels, not half the colours. Counts of 5, 1
    // and 1 total 7, and 5 * 2 >= 7 stops at once with cut = 1. Ending the loop one entry early
    // leaves at least one colour for the upper box, so no box is empty when the averages divide by
    // n.
    for (size_t i = 0; i < box.size() - 1; ++i) {
      half += box[i].count;
      cut = i + 1;
      if (half * 2 >= total) break;
    }
    std::vector<Entry> upper(box.begin() + long(cut), box.end());
    // The lower half must be trimmed before the push_back, which may reallocate boxes and leave
    // this reference dangling.
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::vector<uint32_t> palette;
  for (auto& box : boxes) {
    double r = 0, g = 0, b = 0, n = 0;
    for (auto& e : box) {
      r += channel(e.colour, 16) * double(e.count);
      g += channel(e.colour, 8) * double(e.count);
      b += channel(e.colour, 0) * double(e.count);
      n += double(e.count);
    }
    // The mean is weighted by pixel count and rounded to nearest, so it may be a colour the image
    // does not contain.
    uint32_t c = (uint32_t(r / n + 0.5) << 16) | (uint32_t(g / n + 0.5) << 8) | uint32_t(b / n + 0.5);
    palette.push_back(c == 0 ? 0x010101 : c);
  }
  return palette;
}

}  // namespace

std::vector<uint32_t> palette_for(const Image& image) {
  std::map<uint32_t, size_t> counts;
  for (uint32_t p : image.pixels)
    if (p != 0) ++counts[p];
  // The key takes index 0, which leaves 255 places for other colours and keeps each index within a
  // byte.
  std::vector<uint32_t> palette{0};
  if (counts.size() <= 255) {
    for (auto [c, n] : counts) palette.push_back(c);
  } else {
    auto reduced = median_cut(counts, 255);
    palette.insert(palette.end(), reduced.begin(), reduced.end());
  }
  return palette;
}

Image reduced_colours(const Image& image, size_t colours) {
  std::map<uint32_t, size_t> counts;
  for (uint32_t p : image.pixels)
    if (p != 0) ++counts[p];
  if (counts.size() <= colours) return image;
  const std::vector<uint32_t> kept = median_cut(counts, colours);
  std::map<uint32_t, uint32_t> nearest;
  // Each colour goes to the nearest of the kept averages, which need not be the average of the box
  // it was sorted into. Working out the map once per distinct colour saves a search for each
  // pixel.
  for (auto [c, n] : counts) {
    uint32_t best = kept.front();
    for (uint32_t k : kept)
      if (distance2(c, k) < distance2(c, best)) best = k;
    nearest[c] = best;
  }
  Image out = image;
  for (uint32_t& p : out.pixels)
    if (p != 0) p = nearest[p];
  return out;
}

std::vector<uint8_t> encode_bmp(const Image& image, Depth depth) {
  if (image.width <= 0 || image.height <= 0) throw std::runtime_error("empty bitmap");
  const int bits = depth == Depth::Rgb24 ? 24 : 8;
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) &
  // ~3 gives 16.
  const size_t stride = (size_t(image.width) * size_t(bits / 8) + 3) & ~size_t(3);
  std::vector<uint32_t> palette;
  if (depth == Depth::Palette8) palette = palette_for(image);
  const uint32_t palette_bytes = uint32_t(palette.size() * 4);
  // The pixels follow the 14-byte file header, the 40-byte info header and the palette, which is
  // empty at 24 bits.
  const uint32_t offset = 14 + 40 + palette_bytes;
  const uint32_t data_bytes = uint32_t(stride * size_t(image.height));

  std::vector<uint8_t> b;
  b.reserve(offset + data_bytes);
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + data_bytes);
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, uint32_t(image.width));
  put32(b, uint32_t(image.height));  // positive: rows stored bottom-up
  put16(b, 1);
  put16(b, uint32_t(bits));
  put32(b, 0);  // no compression
  put32(b, data_bytes);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, uint32_t(palette.size()));
  put32(b, 0);
  for (uint32_t c : palette) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
    b.push_back(uint8_t(c >> 16));
    b.push_back(0);
  }
  std::map<uint32_t, uint8_t> exact;
  // emplace keeps the first index when two averaged palette entries are equal.
  for (size_t i = 0; i < palette.size(); ++i) exact.emplace(palette[i], uint8_t(i));
  for (int y = image.height - 1; y >= 0; --y) {
    size_t row_start = b.size();
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = image.at(x, y);
      if (bits == 24) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
      } else {
        auto it = exact.find(c);
        if (it != exact.end()) {
          b.push_back(it->second);
        } else {
          // The search starts at 1 so that a visible colour cannot turn into the key. The result
          // is added to the map, so later pixels of this colour are found directly.
          size_t best = 1;
          for (size_t i = 1; i < palette.size(); ++i)
            if (distance2(c, palette[i]) < distance2(c, palette[best])) best = i;
          exact.emplace(c, uint8_t(best));
          b.push_back(uint8_t(best));
        }
      }
    }
    while (b.size() - row_start < stride) b.push_back(0);
  }
  return b;
}

void write_png(const Image& image, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // Copied row by row because Cairo chooses its own stride. RGB24 ignores the top byte of each
  // pixel, so the values need no alpha.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(data + size_t(y) * size_t(stride), &image.pixels[size_t(y) * size_t(image.width)], size_t(image.width) * 4);
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

}  // namespace art
