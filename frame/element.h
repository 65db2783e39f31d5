// The display element model: a gauge is a tree of these records, which the
// host walks on every update (fetch variables, call the callback, apply the
// failure actions, draw).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "failure.h"
#include "geometry.h"
#include "module_var.h"

namespace frame {

struct GaugeHeader;
struct ElementHeader;

enum class ElementKind : int32_t {
  StaticImage = 0,
  Needle = 1,
  String = 2,
  Icon = 4,
  MovingImage = 5,
};

// Image flags: bits of ElementHeader::image_flags.
namespace ImageFlags {
inline constexpr uint32_t Transparent = 0x1;       // the key colour (black) is not drawn
inline constexpr uint32_t Erase = 0x2;             // the area under the element is restored first
inline constexpr uint32_t Bright = 0x4;            // full brightness when the panel is dimmed
inline constexpr uint32_t NoStaticBlending = 0x10;
inline constexpr uint32_t Luminous = 0x4000;       // lit by the panel lights at night
}  // namespace ImageFlags

// Header version 700: the callback is given its element.
using ElementCallback = double (*)(ElementHeader* element);
// Header version 610, needles and moving images: given the element's ModuleVar.
using ModuleVarCallback = double (*)(ModuleVar* var);
// Header version 610, strings: given the value of the first variable.
using ValueCallback = double (*)(double value);

// The callback field of an element. Which member is meant follows from the
// header version of the gauge the element belongs to; the host reads that one.
union CallbackSlot {
  ElementCallback element;
  ModuleVarCallback module_var;
  ValueCallback value;

  constexpr CallbackSlot() : element(nullptr) {}
  constexpr CallbackSlot(ElementCallback fn) : element(fn) {}
  constexpr CallbackSlot(ModuleVarCallback fn) : module_var(fn) {}
  constexpr CallbackSlot(ValueCallback fn) : value(fn) {}
};
static_assert(sizeof(CallbackSlot) == sizeof(void*));

struct ElementHeader {
  ElementKind kind{};                 // module: which record follows the header
  int32_t resource_id{};              // module: bitmap resource id; -1 for strings
  Point position{};                   // module: in background pixels; a needle's pivot point on the dial
  Point previous_position{};          // host-owned; declared (0, 0)
  Point pivot{};                      // module: needles only, the point of the needle bitmap on the position
  GaugeHeader* gauge_header{};        // module: the gauge this element belongs to
  ElementHeader* previous_element{};  // host-owned; declared null
  ElementHeader* const* children{};   // module: child list ended by null, or null for none
  const FailureRecord* failure_list{};  // module: list ended by key 0, or null for none
  uint32_t image_flags{};             // module: ImageFlags bits
  uint32_t special_flags{};           // module: always 0
  uint32_t reserved{};                // always 0
  Size loaded_size{};                 // host-written at install: the size of the bitmap as loaded
};

struct StaticImageElement {
  ElementHeader header{};
};

// One calibration row: at `value` the needle points from the element's
// position towards (x, y).
struct NonlinearityTable {
  int32_t x{};
  int32_t y{};
  double value{};
  uint32_t degrees{};  // always 0
  uint32_t alignment{};
};
static_assert(sizeof(NonlinearityTable) == 24);

struct NeedleElement {
  ElementHeader header{};
  ModuleVar variable{};                    // module: the bound token
  CallbackSlot callback{};                 // module: or null to show the variable as is
  const NonlinearityTable* calibration{};  // module: rows in clockwise order of travel
  uint32_t calibration_rows{};             // module: number of rows
  uint32_t turning_rate{};                 // module: degrees per second of host time; 0 = no limit
  Point turning_centre{};                  // module, header version 610 only: equal to the position
};

// One highlight triple: while the host's current selection is `selection_id`,
// characters first..last (0-based, inclusive) are drawn in the highlight colour.
struct HighlightRange {
  uint32_t selection_id{};  // 0 ends the list
  uint32_t first{};
  uint32_t last{};
};
static_assert(sizeof(HighlightRange) == 12);

inline constexpr size_t FontNameLength = 32;
namespace DrawTextFlags {
inline constexpr uint32_t CentreHorizontally = 0x1;
inline constexpr uint32_t CentreVertically = 0x4;
inline constexpr uint32_t SingleLine = 0x20;
inline constexpr uint32_t CentredLine = CentreHorizontally | CentreVertically | SingleLine;  // 0x25
}  // namespace DrawTextFlags

struct StringElement {
  ElementHeader header{};
  ModuleVar variables[3]{};           // module: tokens; unbound ones have token 0
  CallbackSlot callback{};            // module: writes the text
  Size box{};                         // module: the text box at the element's position
  uint32_t foreground_rgb{};          // module: 0xRRGGBB
  uint32_t background_rgb{};          // module: box fill, 0xRRGGBB
  uint32_t highlight_rgb{};           // module: highlighted characters, 0xRRGGBB
  char font_face[FontNameLength]{};   // module: face name, NUL-terminated
  uint32_t font_weight{};             // module: 400 = normal
  uint32_t font_charset{};            // module: 1 = default set
  uint32_t draw_text_flags{};         // module: DrawTextFlags bits
  uint32_t max_chars{};               // module: the longest text the callback may write
  const HighlightRange* highlights{};  // module: list ended by selection id 0, or null
  char* text{};                       // host-owned: a buffer of max_chars + 1 while installed
};

struct IconElement {
  ElementHeader header{};
  ModuleVar variable{};     // module: the bound token, or token 0
  uint32_t switch_mode{};   // module: 0 or 3
  uint32_t state_count{};   // module: state i shows bitmap resource_id + i
  Point scroll{};           // module: always (0, 0)
  CallbackSlot callback{};  // module: or null to show the variable's value
};

struct MovingImageAxis {
  ModuleVar variable{};
  CallbackSlot callback{};
  double minimum{};
  double maximum{};
};

// A strip seen through a window: the window is the mask bitmap with id
// resource_id + 3 placed at the element's position.
struct MovingImageElement {
  ElementHeader header{};
  MovingImageAxis x{};
  MovingImageAxis y{};
};

inline constexpr int32_t MovingImageMaskOffset = 3;

// The host reads every element through its leading header and then as the
// record its kind names, so each record starts with the header and keeps a
// plain C layout.
template <typename Element>
constexpr bool is_element_record = std::is_standard_layout_v<Element> && offsetof(Element, header) == 0;
static_assert(is_element_record<StaticImageElement> && is_element_record<NeedleElement> &&
              is_element_record<StringElement> && is_element_record<IconElement> &&
              is_element_record<MovingImageElement>);

// The layouts the host and every module share, field by field (the 64-bit
// platform's): a field moved or resized breaks the build here, not a module
// at run time.
static_assert(sizeof(void*) == 8, "the shared records are laid out for a 64-bit platform");
static_assert(sizeof(ElementHeader) == 88, "the header the host and every module share");
static_assert(offsetof(ElementHeader, kind) == 0 && offsetof(ElementHeader, resource_id) == 4 &&
              offsetof(ElementHeader, position) == 8 && offsetof(ElementHeader, previous_position) == 16 &&
              offsetof(ElementHeader, pivot) == 24 && offsetof(ElementHeader, gauge_header) == 32 &&
              offsetof(ElementHeader, previous_element) == 40 && offsetof(ElementHeader, children) == 48 &&
              offsetof(ElementHeader, failure_list) == 56 && offsetof(ElementHeader, image_flags) == 64 &&
              offsetof(ElementHeader, special_flags) == 68 && offsetof(ElementHeader, reserved) == 72 &&
              offsetof(ElementHeader, loaded_size) == 76);
static_assert(sizeof(StaticImageElement) == sizeof(ElementHeader));
static_assert(sizeof(NeedleElement) == 160);
static_assert(offsetof(NeedleElement, variable) == sizeof(ElementHeader) && offsetof(NeedleElement, callback) == 128 &&
              offsetof(NeedleElement, calibration) == 136 && offsetof(NeedleElement, calibration_rows) == 144 &&
              offsetof(NeedleElement, turning_rate) == 148 && offsetof(NeedleElement, turning_centre) == 152);
static_assert(offsetof(NonlinearityTable, x) == 0 && offsetof(NonlinearityTable, y) == 4 &&
              offsetof(NonlinearityTable, value) == 8 && offsetof(NonlinearityTable, degrees) == 16 &&
              offsetof(NonlinearityTable, alignment) == 20);
static_assert(offsetof(HighlightRange, selection_id) == 0 && offsetof(HighlightRange, first) == 4 &&
              offsetof(HighlightRange, last) == 8);
static_assert(sizeof(StringElement) == 304);
static_assert(offsetof(StringElement, variables) == sizeof(ElementHeader) && sizeof(StringElement::variables) == 120 &&
              offsetof(StringElement, callback) == 208 && offsetof(StringElement, box) == 216 &&
              offsetof(StringElement, foreground_rgb) == 224 && offsetof(StringElement, background_rgb) == 228 &&
              offsetof(StringElement, highlight_rgb) == 232 && offsetof(StringElement, font_face) == 236 &&
              offsetof(StringElement, font_weight) == 268 && offsetof(StringElement, font_charset) == 272 &&
              offsetof(StringElement, draw_text_flags) == 276 && offsetof(StringElement, max_chars) == 280 &&
              offsetof(StringElement, highlights) == 288 && offsetof(StringElement, text) == 296);
static_assert(sizeof(IconElement) == 152);
static_assert(offsetof(IconElement, variable) == sizeof(ElementHeader) && offsetof(IconElement, switch_mode) == 128 &&
              offsetof(IconElement, state_count) == 132 && offsetof(IconElement, scroll) == 136 &&
              offsetof(IconElement, callback) == 144);
static_assert(sizeof(MovingImageAxis) == 64);
static_assert(offsetof(MovingImageAxis, variable) == 0 && offsetof(MovingImageAxis, callback) == 40 &&
              offsetof(MovingImageAxis, minimum) == 48 && offsetof(MovingImageAxis, maximum) == 56);
static_assert(sizeof(MovingImageElement) == 216);
static_assert(offsetof(MovingImageElement, x) == sizeof(ElementHeader) && offsetof(MovingImageElement, y) == 152);

// A child list ended by null: children({&needle.header, &window.header}).
template <size_t N>
constexpr std::array<ElementHeader*, N + 1> children(ElementHeader* const (&list)[N]) {
  std::array<ElementHeader*, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i] = list[i];
  out[N] = nullptr;
  return out;
}

struct CalibrationPoint {
  double value{};
  Point towards{};
};

// Calibration rows in the order the needle travels.
template <size_t N>
constexpr std::array<NonlinearityTable, N> calibration(const CalibrationPoint (&rows)[N]) {
  std::array<NonlinearityTable, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = {rows[i].towards.x, rows[i].towards.y, rows[i].value, 0, 0};
  return out;
}

struct HighlightEntry {
  uint32_t selection_id{};
  uint32_t first{};
  uint32_t last{};
};

// A highlight list ended by selection id 0.
template <size_t N>
constexpr std::array<HighlightRange, N + 1> highlights(const HighlightEntry (&list)[N]) {
  std::array<HighlightRange, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i] = {list[i].selection_id, list[i].first, list[i].last};
  out[N] = {0, 0, 0};
  return out;
}

}  // namespace frame
