// The voltmeter's window: the dark red of the reading's box, dithered finely
// into darker reds towards the edges of the bezel.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "art/image.h"
#include "art/pack.h"
#include "voltmeter_window.h"

namespace {

using namespace voltmeter;

// A 4 x 4 ordered dither: neighbouring pixels at the same distance from the
// box take their colours in an even scatter.
constexpr std::array<std::array<int, 4>, 4> Bayer = {{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

bool in_box(int x, int y) {
  return x >= TextPosition.x && y >= TextPosition.y && x < TextPosition.x + TextBox.width &&
         y < TextPosition.y + TextBox.height;
}

// How far a pixel lies from the reading's box, in whole pixels.
int distance_from_box(int x, int y) {
  const int dx = std::max({TextPosition.x - x, x - (TextPosition.x + TextBox.width - 1), 0});
  const int dy = std::max({TextPosition.y - y, y - (TextPosition.y + TextBox.height - 1), 0});
  return std::max(dx, dy);
}

// The box in the main colour; the pixels round it ranked by distance and
// dither value and dealt out in order: the rest of the main colour nearest
// the box, then the glints, the dark red, and the darkest at the outer edge.
// Every colour ends up with exactly its count.
art::Image paint_window() {
  art::Image out(Background.width, Background.height);
  struct Ranked {
    int rank, x, y;
  };
  std::vector<Ranked> border;
  int main_in_box = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      if (in_box(x, y)) {
        out.at(x, y) = WindowMain.rgb;
        ++main_in_box;
      } else {
        border.push_back({distance_from_box(x, y) * 8 + Bayer[size_t(y % 4)][size_t(x % 4)], x, y});
      }
    }
  std::stable_sort(border.begin(), border.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
  const DitherColour deal[] = {{WindowMain.rgb, WindowMain.pixels - main_in_box}, WindowGlint, WindowDark, WindowDarkest};
  size_t next = 0;
  for (const DitherColour& colour : deal) {
    if (colour.pixels < 0 || next + size_t(colour.pixels) > border.size()) throw std::logic_error("the dither does not fit the window");
    for (int i = 0; i < colour.pixels; ++i, ++next) out.at(border[next].x, border[next].y) = colour.rgb;
  }
  if (next != border.size()) throw std::logic_error("the dither leaves pixels unpainted");
  return out;
}

void paint(art::ResourcePack& pack) { pack.add(resource::Background, paint_window(), art::Depth::Rgb24); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
