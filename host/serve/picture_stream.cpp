#include "picture_stream.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace panel::serve {

Rect picture_extent(const PanelBox& box, double scale) {
  const int x0 = int(std::floor(box.x * scale)), y0 = int(std::floor(box.y * scale));
  const int w = std::max(1, int(std::ceil((box.x + box.width) * scale)) - x0);
  const int h = std::max(1, int(std::ceil((box.y + box.height) * scale)) - y0);
  return {x0, y0, w, h};
}

namespace {

// zlib's effort. Measured on the demo flight at scale 1: level 9 sends 2%
// fewer bytes than 6 for a third more processor time; level 1 half the
// time of 6 for about a third more bytes. The network is the scarcer.
constexpr int PngLevel = 6;

// The smallest rectangle within `r` whose pixels differ between the picture
// and the shadow; empty when none do.
Rect changed_within(const uint8_t* pixels, const uint8_t* shadow, int stride, const Rect& r) {
  int top = -1, bottom = -1, left = r.x + r.w, right = r.x - 1;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint32_t* a = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride) + r.x;
    const uint32_t* b = reinterpret_cast<const uint32_t*>(shadow + size_t(y) * stride) + r.x;
    if (std::memcmp(a, b, size_t(r.w) * 4) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int l = 0;
    while (a[l] == b[l]) ++l;
    int rr = r.w - 1;
    while (a[rr] == b[rr]) --rr;
    left = std::min(left, r.x + l);
    right = std::max(right, r.x + rr);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The runs of columns within a band `r` whose pixels differ, runs fewer
// than MergeGap columns apart taken as one, each with the rows it spans.
std::vector<Rect> changed_runs(const uint8_t* pixels, const uint8_t* shadow, int stride, const Rect& r) {
  constexpr int MergeGap = 16;
  std::vector<Rect> out;
  const Rect box = changed_within(pixels, shadow, stride, r);
  if (box.empty()) return out;
  std::vector<uint8_t> column(size_t(box.w), 0);
  for (int y = box.y; y < box.y + box.h; ++y) {
    const uint32_t* a = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride) + box.x;
    const uint32_t* b = reinterpret_cast<const uint32_t*>(shadow + size_t(y) * stride) + box.x;
    for (int x = 0; x < box.w; ++x) column[size_t(x)] |= a[x] != b[x];
  }
  int x = 0;
  while (x < box.w) {
    while (x < box.w && !column[size_t(x)]) ++x;
    if (x == box.w) break;
    int end = x, gap = 0;
    for (int i = x; i < box.w && gap < MergeGap; ++i) {
      if (column[size_t(i)]) {
        end = i;
        gap = 0;
      } else {
        ++gap;
      }
    }
    const Rect run = changed_within(pixels, shadow, stride, {box.x + x, box.y, end - x + 1, box.h});
    if (!run.empty()) out.push_back(run);
    x = end + 1;
  }
  return out;
}

void copy_rect(uint8_t* to, const uint8_t* from, int stride, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    std::memcpy(to + size_t(y) * stride + size_t(r.x) * 4, from + size_t(y) * stride + size_t(r.x) * 4, size_t(r.w) * 4);
}

}  // namespace

std::string encode_png(const uint8_t* pixels, int stride, const Rect& r) {
  // The picture is opaque: written as 8-bit RGB, without its alpha.
  std::string png;
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = w ? png_create_info_struct(w) : nullptr;
  if (!info) {
    png_destroy_write_struct(&w, nullptr);
    return png;
  }
  std::vector<uint8_t> row(size_t(r.w) * 3);
  if (setjmp(png_jmpbuf(w))) {
    png_destroy_write_struct(&w, &info);
    return std::string();
  }
  png_set_write_fn(
      w, &png, [](png_structp p, png_bytep data, png_size_t n) { static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n); },
      nullptr);
  png_set_IHDR(w, info, png_uint_32(r.w), png_uint_32(r.h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(w, PngLevel);
  png_write_info(w, info);
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride) + r.x;
    for (int x = 0; x < r.w; ++x) {
      row[size_t(x) * 3] = uint8_t(p[x] >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(p[x] >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(p[x]);
    }
    png_write_row(w, row.data());
  }
  png_write_end(w, nullptr);
  png_destroy_write_struct(&w, &info);
  return png;
}

PictureStream::PictureStream(PanelBox box, std::vector<size_t> only, double scale)
    : box_(box), only_(std::move(only)), scale_(scale) {}

PictureStream::~PictureStream() = default;

PictureStream::Drawn PictureStream::draw(RunningPanel& panel, bool whole_wanted) {
  if (!picture_) {
    picture_ = panel.picture(box_, only_, scale_);
    shadow_.assign(size_t(picture_->stride()) * picture_->height_px(), 0);
  }
  const std::vector<Rect> redrawn = picture_->draw();
  const uint8_t* pixels = picture_->pixels();
  const int stride = picture_->stride();
  Drawn out;
  auto update = std::make_shared<PictureUpdate>();
  for (const Rect& r : redrawn) {
    // In bands of rows, so that a needle's sweep is sent as the few pixels
    // around it rather than the box of its whole swing.
    for (int band = r.y; band < r.y + r.h; band += BandRows) {
      const Rect rows{r.x, band, r.w, std::min(BandRows, r.y + r.h - band)};
      for (const Rect& changed : changed_runs(pixels, shadow_.data(), stride, rows)) {
        // Places that overlap are sent once: a rectangle inside one already sent is left out.
        bool covered = false;
        for (const EncodedRect& e : update->rects) covered = covered || e.rect.contains(changed);
        if (covered) continue;
        copy_rect(shadow_.data(), pixels, stride, changed);
        update->rects.push_back({changed, encode_png(pixels, stride, changed)});
      }
    }
  }
  if (!update->rects.empty()) {
    update->version = ++drawn_version_;
    out.update = std::move(update);
  }
  if (whole_wanted) {
    auto whole = std::make_shared<PictureUpdate>();
    whole->version = drawn_version_;
    whole->whole = true;
    const Rect all{0, 0, picture_->width_px(), picture_->height_px()};
    copy_rect(shadow_.data(), pixels, stride, all);
    whole->rects.push_back({all, encode_png(pixels, stride, all)});
    out.whole = std::move(whole);
  }
  return out;
}

void PictureStream::publish(const Drawn& drawn) {
  if (drawn.update) {
    version_ = drawn.update->version;
    kept_.push_back(drawn.update);
    while (kept_.size() > KeptUpdates) kept_.pop_front();
  }
  if (drawn.whole) {
    whole_ = drawn.whole;
    whole_wanted = false;
  }
}

bool PictureStream::collect(uint64_t since, std::vector<std::shared_ptr<const PictureUpdate>>& updates,
                            std::vector<const EncodedRect*>& rects) const {
  updates.clear();
  rects.clear();
  if (since >= version_ && since != 0) return true;
  // A whole picture of the present version is all a device needs.
  if (whole_ && whole_->version == version_ && (since == 0 || kept_.empty() || kept_.front()->version > since + 1)) {
    updates.push_back(whole_);
    rects.push_back(&whole_->rects.front());
    return true;
  }
  if (since == 0 || kept_.empty() || kept_.front()->version > since + 1) return false;
  for (auto it = kept_.rbegin(); it != kept_.rend() && (*it)->version > since; ++it) {
    bool used = false;
    for (const EncodedRect& e : (*it)->rects) {
      bool covered = false;
      for (const EncodedRect* later : rects) covered = covered || later->rect.contains(e.rect);
      if (covered) continue;
      rects.push_back(&e);
      used = true;
    }
    if (used) updates.push_back(*it);
  }
  return true;
}

}  // namespace panel::serve
