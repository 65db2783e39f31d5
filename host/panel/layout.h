// Panel layouts: where each gauge sits on the panel, read from a TOML file,
// over a background colour with simple shapes and labels drawn beneath the
// gauges. Positions and sizes are panel pixels from the panel's top-left.
//
//   [panel]
//   width = 1600                 # the panel's size
//   height = 900
//   background = "#3b4045"       # its colour
//   pixels_per_mm = 3.0          # for sizes given in millimetres (default 3)
//
//   [[shape]]                    # drawn first, in file order
//   kind = "rect"                # "rect" filled, "frame" outlined, "line" from (x, y) to (x2, y2)
//   x = 10
//   y = 10
//   width = 400                  # rect and frame: width and height; line: x2 and y2
//   height = 300
//   colour = "#2a2e32"
//   radius = 8                   # optional: rounded corners (rect, frame)
//   line_width = 2               # optional: frame and line (default 1)
//
//   [[label]]                    # drawn over the shapes
//   text = "ENGINES"
//   x = 200                      # the anchor the alignment refers to, and the text's top
//   y = 20
//   size = 12                    # letter height in panel pixels (default 12)
//   colour = "#e8e8e8"           # (default white)
//   align = "centre"             # "left" (default), "centre" or "right"
//
//   [[gauge]]                    # each module once
//   module = "airspeed_mach"
//   x = 100
//   y = 120
//   width = 180                  # panel pixels, or width_mm = 57; neither: the
//                                # module's own default width in millimetres
//   height = 120                 # optional: panel pixels, stretching the gauge
//   tooltip = "Cabin pressure"   # optional: shown over the gauge where its own
//                                # areas show no text (at most 256 bytes of printable UTF-8)
//
//   [[view]]                     # a named group of gauges, shown on its own
//   name = "engines"             # (a browser's /?view=engines): letters, digits, '_' and '-'
//   gauges = ["rpm_left", "egt_left"]   # modules the layout places, each once
//
// A gauge's height, unless given, follows its background bitmap's aspect
// ratio; a given height keeps the gauge within the panel's bottom edge. A gauge's
// module is a name of a module file in the module folder (without ".so");
// modules from elsewhere are loaded only from a folder the user names
// (--modules).
//
// Every size and scale has a range (LayoutLimits below), and a file that
// leaves it is refused: the panel is 16 to 16384 panel pixels on a side;
// shapes and labels lie within 16384 panel pixels of its corner either way,
// with sizes up to 16384 (line_width and a label's size up to 1024, a label
// up to 256 characters); pixels_per_mm is 0.1 to 100; a gauge is 1 to 16384
// panel pixels wide (and high), or 1 to 1000 mm. A layout file has at most 4 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

struct LayoutLimits {
  static constexpr double MinPanelSide = 16, MaxPanelSide = 16384;  // panel pixels
  static constexpr double MinPixelsPerMm = 0.1, MaxPixelsPerMm = 100;
  static constexpr double MinGaugeWidth = 1;                          // panel pixels
  static constexpr double MinGaugeWidthMm = 1, MaxGaugeWidthMm = 1000;
  static constexpr double MaxStroke = 1024, MaxLabelSize = 1024;      // panel pixels
  static constexpr size_t MaxLabelChars = 256;
};

// What a panel is when nothing says otherwise: a layout file that does not
// exist yet starts as an empty panel of this size and colour, and a label
// without a size has DefaultLabelSize.
struct LayoutDefaults {
  static constexpr double PanelWidth = 1600, PanelHeight = 900;  // panel pixels
  static constexpr const char* Background = "#3b4045";
  static constexpr double PixelsPerMm = 3;
  static constexpr double LabelSize = 12;  // panel pixels
};

// "FILE:LINE: problem".
class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

struct PanelShape {
  enum class Kind { Rect, Frame, Line };
  Kind kind = Kind::Rect;
  double x = 0, y = 0;
  double width = 0, height = 0;  // rect and frame
  double x2 = 0, y2 = 0;         // line
  Colour colour;
  double radius = 0;
  double line_width = 1;
  int line = 0;
};

struct PanelLabel {
  enum class Align { Left, Centre, Right };
  std::string text;
  double x = 0, y = 0;
  double size = LayoutDefaults::LabelSize;
  Colour colour{255, 255, 255};
  Align align = Align::Left;
  int line = 0;
};

struct GaugePlacement {
  std::string module;  // the deliverable's name
  double x = 0, y = 0;
  std::optional<double> width;     // panel pixels
  std::optional<double> width_mm;  // millimetres
  std::optional<double> height;    // panel pixels; none: the background's proportions
  std::string tooltip{};           // empty: none
  int line = 0;
};

// A named group of placed gauges, shown together as the panel arranges them.
struct PanelGroup {
  std::string name;
  std::vector<std::string> gauges;  // module names, each placed by the layout
  int line = 0;
};

struct GaugeSize {
  double width, height;
};

struct Layout {
  std::string path;
  double width = 0, height = 0;
  Colour background;
  double pixels_per_mm = LayoutDefaults::PixelsPerMm;
  std::vector<PanelShape> shapes;
  std::vector<PanelLabel> labels;
  std::vector<GaugePlacement> gauges;
  std::vector<PanelGroup> views;

  // Null when the layout does not place the module.
  const GaugePlacement* find(std::string_view module) const;
  // The size a gauge takes on the panel: its width as the layout gives it, or
  // the module's default width, and its height as given or by its background
  // bitmap's aspect ratio.
  GaugeSize size_of(const GaugePlacement& gauge, double default_width_mm, int background_width_px,
                    int background_height_px) const;
};

// Throws LayoutError naming the file, the line and the problem.
Layout load_layout(const std::string& path);
// The same for text in memory; `name` stands for the file in messages.
Layout parse_layout(std::string_view text, const std::string& name);

// "#RRGGBB"; nothing for anything else.
std::optional<Colour> parse_colour(std::string_view text);

}  // namespace panel
