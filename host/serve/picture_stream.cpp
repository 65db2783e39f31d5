#include "picture_stream.h"

#include <cairo.h>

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

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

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

void copy_rect(uint8_t* to, const uint8_t* from, int stride, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    std::memcpy(to + size_t(y) * stride + size_t(r.x) * 4, from + size_t(y) * stride + size_t(r.x) * 4, size_t(r.w) * 4);
}

}  // namespace

std::string encode_png(const uint8_t* pixels, int stride, const Rect& r) {
  // The picture is opaque: written as RGB, without its alpha.
  cairo_surface_t* part = cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels) + size_t(r.y) * stride + size_t(r.x) * 4,
                                                              CAIRO_FORMAT_RGB24, r.w, r.h, stride);
  std::string png;
  cairo_surface_write_to_png_stream(part, append, &png);
  cairo_surface_destroy(part);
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
    const Rect changed = changed_within(pixels, shadow_.data(), stride, r);
    if (changed.empty()) continue;
    // Places that overlap are sent once: a rectangle inside one already sent is left out.
    bool covered = false;
    for (const EncodedRect& e : update->rects) covered = covered || e.rect.contains(changed);
    if (covered) continue;
    copy_rect(shadow_.data(), pixels, stride, changed);
    update->rects.push_back({changed, encode_png(pixels, stride, changed)});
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
