// One view of the panel at one scale, as the devices showing it receive
// it. Each update the panel thread draws the view, narrows each redrawn
// rectangle to the pixels that really changed, and encodes those once as
// PNG; every device of the view at that scale is sent the same bytes. A
// device that fell behind is sent, for each place, only its latest picture
// (a few updates back are kept), or the whole picture once more when it
// fell further: never a queue of stale ones.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/serve/running_panel.h"

namespace panel::serve {

struct EncodedRect {
  Rect rect;
  std::string png;
};

// What changed at one version of a view.
struct PictureUpdate {
  uint64_t version = 0;
  bool whole = false;  // the whole picture
  std::vector<EncodedRect> rects;
};

// The size in device pixels of a picture of `box` at `scale`, lined up with
// the whole panel's pixels.
Rect picture_extent(const PanelBox& box, double scale);

// Encodes a rectangle of an opaque ARGB32 picture as PNG (8-bit RGB).
std::string encode_png(const uint8_t* pixels, int stride, const Rect& r);

class PictureStream {
 public:
  // How many updates back a device may be and still be sent only what changed.
  static constexpr size_t KeptUpdates = 16;
  // Changed pixels are found and sent in bands of this many rows.
  static constexpr int BandRows = 16;

  PictureStream(PanelBox box, std::vector<size_t> only, double scale);
  ~PictureStream();

  double scale() const { return scale_; }
  const PanelBox& box() const { return box_; }
  Rect extent() const { return picture_extent(box_, scale_); }

  // On the panel's thread: draws the view and encodes what changed. Returns
  // the new update, or null when nothing changed and no whole picture was
  // asked for. The caller publishes it with publish() (under its lock).
  struct Drawn {
    std::shared_ptr<const PictureUpdate> update;  // what changed; null: nothing
    std::shared_ptr<const PictureUpdate> whole;   // the whole picture, when asked for
  };
  Drawn draw(RunningPanel& panel, bool whole_wanted);

  // The rest is called under the server's lock.
  void publish(const Drawn& drawn);
  uint64_t version() const { return version_; }
  // What a device that last received `since` is to be sent to be up to
  // date: the latest picture of every place that changed since, newest
  // first (an update covered by a later one is left out). False when the
  // kept updates do not reach back so far and no whole picture of the
  // present version is at hand: one is to be asked for (whole_wanted).
  bool collect(uint64_t since, std::vector<std::shared_ptr<const PictureUpdate>>& updates,
               std::vector<const EncodedRect*>& rects) const;
  bool whole_wanted = false;
  int devices = 0;

 private:
  PanelBox box_;
  std::vector<size_t> only_;
  double scale_;
  std::unique_ptr<PanelPicture> picture_;  // the panel thread's
  std::vector<uint8_t> shadow_;            // what was last encoded, to find what really changed
  uint64_t drawn_version_ = 0;             // the panel thread's count of updates
  // Under the server's lock:
  uint64_t version_ = 0;
  std::deque<std::shared_ptr<const PictureUpdate>> kept_;
  std::shared_ptr<const PictureUpdate> whole_;
};

}  // namespace panel::serve
