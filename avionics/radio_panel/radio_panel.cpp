// "RMS": the radio management display. Six lines of green text give the VHF
// communication frequency, the NDB frequency, the transponder code, the two
// VOR frequencies and the DME distance, each with its label; the digit group
// the host is tuning shows in the highlight colour, and mouse areas over the
// frequencies and the code step them group by group.
#include <cstdint>
#include <cstring>

#include "avionics/screen_text.h"
#include "frame/module.h"
#include "radio_panel_bitmaps.h"

using namespace frame;
using namespace radio_panel;
using avionics_screen::screen_text;
using avionics_screen::write_text;

namespace {

// The raw value of an integer-typed variable: exactly the first four bytes
// of the value field. The host leaves the other four undefined.
uint32_t raw_value(const ModuleVar& var) {
  uint32_t u;
  std::memcpy(&u, var.value.bytes, sizeof u);
  return u;
}

// Digit k of a binary-coded-decimal value, 0 for the lowest.
int digit(uint32_t u, int k) { return int((u >> (4 * k)) & 0xF); }

bool decimal_digits(uint32_t u, int count) {
  for (int k = 0; k < count; ++k)
    if (digit(u, k) > 9) return false;
  return true;
}

// A digit of 10 to 15 would print as two characters and overflow its window: dashes show in the digit places instead, never a plausible wrong value.

double FrequencyTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  const uint32_t u = raw_value(string->variables[0]);
  if (decimal_digits(u, 4))
    write_text(string, "1%d%d.%d%d", digit(u, 3), digit(u, 2), digit(u, 1), digit(u, 0));
  else
    write_text(string, "%s", "1--.--");
  return u;
}

double NdbTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  const uint32_t u = raw_value(string->variables[0]);
  if (decimal_digits(u, 3))
    write_text(string, "%d%d%d", digit(u, 2), digit(u, 1), digit(u, 0));
  else
    write_text(string, "%s", "---");
  return u;
}

double AtcTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  const uint32_t u = raw_value(string->variables[0]);
  if (decimal_digits(u, 4))
    write_text(string, "%d%d%d%d", digit(u, 3), digit(u, 2), digit(u, 1), digit(u, 0));
  else
    write_text(string, "%s", "----");
  return u;
}

double DmeTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  const uint16_t n = low_16_bits(string->variables[0].value.number);
  // A distance beyond three digits shows 999, the window's top figure.
  write_text(string, "%3d", n > 999 ? 999 : int(n));
  return n;
}

// Declared here, defined with its text table below.
double LabelTextCallback(ElementHeader* element);

constinit auto ListL = failures({{failure_key::PowerLost, FailureAction::NoDraw}});
constinit auto ListV = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::Com, FailureAction::None}});
constinit auto ListN = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::NavDme, FailureAction::None}});
constinit auto ListT = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::Transponder, FailureAction::None}});
constinit auto ListD = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::Adf, FailureAction::None}});

// The digit groups under each radio-tuning selection id. In a frequency,
// characters 0 to 2 are the "1" and the two digits before the point.
constinit auto Vor1Highlights = highlights({{selection_id::Nav1Whole, 0, 2}, {selection_id::Nav1Fraction, 4, 5}});
constinit auto Vor2Highlights = highlights({{selection_id::Nav2Whole, 0, 2}, {selection_id::Nav2Fraction, 4, 5}});
constinit auto AtcHighlights = highlights({{selection_id::TransponderDigit1, 0, 0},
                                           {selection_id::TransponderDigit2, 1, 1},
                                           {selection_id::TransponderDigit3, 2, 2},
                                           {selection_id::TransponderDigit4, 3, 3}});
// The NDB's third selection names a fourth character that the three-digit
// text never has: it highlights nothing.
constinit auto NdbHighlights = highlights(
    {{selection_id::NdbDigit1, 0, 1}, {selection_id::NdbDigit2, 2, 2}, {selection_id::NdbDigit3, 3, 3}});
constinit auto VhfHighlights = highlights({{selection_id::ComWhole, 0, 2}, {selection_id::ComFraction, 3, 5}});

// The element tree is one chain: each element is the only child of the one
// before it, so tree order is also the drawing order. The elements are
// declared first so that the chain below reads in that order.
extern StaticImageElement Overlay;
extern StringElement Vor1Text, DmeText, Vor2Text, AtcText, NdbText, VhfText;
extern StringElement VhfLabel, NdbLabel, AtcLabel, Vor2Label, DmeLabel, Vor1Label;
extern StringElement Rule1, Rule2, Rule3, Rule4, Vor2Number, Vor1Number;

constinit auto BackgroundChildren = children({&Overlay.header});
constinit auto OverlayChildren = children({&Vor1Text.header});
constinit auto Vor1TextChildren = children({&DmeText.header});
constinit auto DmeTextChildren = children({&Vor2Text.header});
constinit auto Vor2TextChildren = children({&AtcText.header});
constinit auto AtcTextChildren = children({&NdbText.header});
constinit auto NdbTextChildren = children({&VhfText.header});
constinit auto VhfTextChildren = children({&VhfLabel.header});
constinit auto VhfLabelChildren = children({&NdbLabel.header});
constinit auto NdbLabelChildren = children({&AtcLabel.header});
constinit auto AtcLabelChildren = children({&Vor2Label.header});
constinit auto Vor2LabelChildren = children({&DmeLabel.header});
constinit auto DmeLabelChildren = children({&Vor1Label.header});
constinit auto Vor1LabelChildren = children({&Rule1.header});
constinit auto Rule1Children = children({&Rule2.header});
constinit auto Rule2Children = children({&Rule3.header});
constinit auto Rule3Children = children({&Rule4.header});
constinit auto Rule4Children = children({&Vor2Number.header});
constinit auto Vor2NumberChildren = children({&Vor1Number.header});

// A fixed label or rule.
constexpr StringElement label(Point position, Size box, uint32_t max_chars, ElementHeader* const* next) {
  return screen_text({.position = position, .box = box, .max_chars = max_chars, .variables = {},
                      .callback = LabelTextCallback, .failure_list = ListL.data(), .highlights = nullptr, .next = next});
}

constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());
constinit StaticImageElement Overlay = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = OverlayBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = OverlayChildren.data(),
               .failure_list = ListV.data(), .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
};

constinit StringElement Vor1Text = screen_text({.position = {31, 126}, .box = {42, 15}, .max_chars = 6,
                                                .variables = {bind(token::Nav1Frequency)},
                                                .callback = FrequencyTextCallback, .failure_list = ListN.data(),
                                                .highlights = Vor1Highlights.data(), .next = Vor1TextChildren.data()});
constinit StringElement DmeText = screen_text({.position = {40, 107}, .box = {21, 14}, .max_chars = 3,
                                               .variables = {bind(token::DmeDistance)},
                                               .callback = DmeTextCallback, .failure_list = ListN.data(),
                                               .highlights = nullptr, .next = DmeTextChildren.data()});
constinit StringElement Vor2Text = screen_text({.position = {30, 91}, .box = {42, 15}, .max_chars = 6,
                                                .variables = {bind(token::Nav2Frequency)},
                                                .callback = FrequencyTextCallback, .failure_list = ListN.data(),
                                                .highlights = Vor2Highlights.data(), .next = Vor2TextChildren.data()});
constinit StringElement AtcText = screen_text({.position = {24, 69}, .box = {48, 15}, .max_chars = 4,
                                               .variables = {bind(token::TransponderCode)},
                                               .callback = AtcTextCallback, .failure_list = ListT.data(),
                                               .highlights = AtcHighlights.data(), .next = AtcTextChildren.data()});
constinit StringElement NdbText = screen_text(
    {.position = {34, 38}, .box = {33, 12}, .max_chars = 3,
     .variables = {bind(token::NdbFrequency), bind(token::AdfSignal), bind(token::AdfBearing)},
     .callback = NdbTextCallback, .failure_list = ListD.data(),
     .highlights = NdbHighlights.data(), .next = NdbTextChildren.data()});
constinit StringElement VhfText = screen_text({.position = {22, 12}, .box = {44, 16}, .max_chars = 6,
                                               .variables = {bind(token::ComFrequency)},
                                               .callback = FrequencyTextCallback, .failure_list = ListV.data(),
                                               .highlights = VhfHighlights.data(), .next = VhfTextChildren.data()});

constinit StringElement VhfLabel = label({5, 6}, {15, 10}, 3, VhfLabelChildren.data());
constinit StringElement NdbLabel = label({9, 39}, {15, 10}, 3, NdbLabelChildren.data());
constinit StringElement AtcLabel = label({9, 61}, {15, 10}, 3, AtcLabelChildren.data());
constinit StringElement Vor2Label = label({11, 92}, {15, 10}, 3, Vor2LabelChildren.data());
constinit StringElement DmeLabel = label({14, 111}, {15, 10}, 3, DmeLabelChildren.data());
constinit StringElement Vor1Label = label({13, 128}, {15, 10}, 3, Vor1LabelChildren.data());
constinit StringElement Rule1 = label({9, 26}, {55, 10}, 11, Rule1Children.data());
constinit StringElement Rule2 = label({10, 52}, {55, 10}, 11, Rule2Children.data());
constinit StringElement Rule3 = label({11, 84}, {55, 10}, 11, Rule3Children.data());
constinit StringElement Rule4 = label({14, 120}, {55, 10}, 11, Rule4Children.data());
constinit StringElement Vor2Number = label({20, 102}, {4, 8}, 1, Vor2NumberChildren.data());
constinit StringElement Vor1Number = label({22, 138}, {4, 8}, 1, nullptr);

struct FixedText {
  const StringElement* element;
  const char* text;
};
constexpr FixedText LabelTexts[] = {
    {&VhfLabel, "VHF"},
    {&NdbLabel, "NDB"},
    {&AtcLabel, "ATC"},
    {&Vor2Label, "VOR"},
    {&DmeLabel, "DME"},
    {&Vor1Label, "VOR"},
    {&Rule1, "- - - - - -"},
    {&Rule2, "- - - - - -"},
    {&Rule3, "- - - - - -"},
    {&Rule4, "- - - - - -"},
    {&Vor2Number, "2"},
    {&Vor1Number, "1"},
};

double LabelTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  for (const FixedText& fixed : LabelTexts)
    if (fixed.element == string) write_text(string, "%s", fixed.text);
  return 0;
}

constexpr uint32_t Repeat = MouseFlags::LeftClickRepeat;
constexpr uint32_t Once = MouseFlags::LeftClick;

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, 0),
    parent({23, 16, 44, 16}, help_id::ComFrequency),  // VHF frequency
    child({0, 0, 12, 16}, Cursor::DownArrow, Repeat, key_event::ComWholeDown),  // whole part down
    child({12, 0, 12, 16}, Cursor::UpArrow, Repeat, key_event::ComWholeUp),   // whole part up
    child({24, 0, 10, 16}, Cursor::DownArrow, Repeat, key_event::ComFractionDown),  // fraction down
    child({34, 0, 10, 16}, Cursor::UpArrow, Repeat, key_event::ComFractionUp),   // fraction up
    end_parent(),
    parent({36, 38, 33, 12}, help_id::AdfFrequency),  // NDB frequency
    child({0, 0, 11, 12}, Cursor::UpArrow, Repeat, key_event::NdbDigit1Up),   // first digit up
    child({11, 0, 11, 12}, Cursor::UpArrow, Repeat, key_event::NdbDigit2Up),  // second digit up
    child({22, 0, 11, 12}, Cursor::UpArrow, Repeat, key_event::NdbDigit3Up),  // third digit up
    end_parent(),
    // The transponder's digits step once per click: a held button must not
    // run through codes such as the emergency ones on the way.
    parent({25, 74, 48, 15}, help_id::TransponderCode),  // ATC code
    child({0, 0, 12, 15}, Cursor::UpArrow, Once, key_event::TransponderDigit1Up),   // first digit up
    child({12, 0, 12, 15}, Cursor::UpArrow, Once, key_event::TransponderDigit2Up),  // second digit up
    child({24, 0, 12, 15}, Cursor::UpArrow, Once, key_event::TransponderDigit3Up),  // third digit up
    child({36, 0, 12, 15}, Cursor::UpArrow, Once, key_event::TransponderDigit4Up),  // fourth digit up
    end_parent(),
    parent({33, 92, 42, 15}, help_id::Vor2Frequency),  // VOR 2 frequency
    child({0, 0, 12, 15}, Cursor::DownArrow, Repeat, key_event::Nav2WholeDown),  // whole part down
    child({12, 0, 12, 15}, Cursor::UpArrow, Repeat, key_event::Nav2WholeUp),   // whole part up
    child({24, 0, 9, 15}, Cursor::DownArrow, Repeat, key_event::Nav2FractionDown),  // fraction down
    child({33, 0, 9, 15}, Cursor::UpArrow, Repeat, key_event::Nav2FractionUp),    // fraction up
    end_parent(),
    parent({32, 123, 42, 15}, help_id::Vor1Frequency),  // VOR 1 frequency
    child({0, 0, 12, 15}, Cursor::DownArrow, Repeat, key_event::Nav1WholeDown),  // whole part down
    child({12, 0, 12, 15}, Cursor::UpArrow, Repeat, key_event::Nav1WholeUp),   // whole part up
    child({24, 0, 9, 15}, Cursor::DownArrow, Repeat, key_event::Nav1FractionDown),  // fraction down
    child({33, 0, 9, 15}, Cursor::UpArrow, Repeat, key_event::Nav1FractionUp),    // fraction up
    end_parent(),
    end_parent(),
});
static_assert(MouseAreas.size() == 32);

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "RMS",
               .root_slot = Root.data(),
               .default_width_mm = DefaultWidthMm,
               .mouse_areas = MouseAreas.data()});
