// "Autopilot": the autopilot's control panel (eight push buttons, two knobs,
// the lever switch and its lamp) above a display unit whose screen shows the
// selected speed or Mach number, the selected vertical speed and a lit dot
// under each engaged mode. The screen's two lowest left-hand keys step the
// selected speed, or the selected Mach number while the panel is in Mach mode.
#include <cstdint>

#include "autopilot_panel_layout.h"
#include "avionics/screen_text.h"
#include "frame/module.h"

using namespace frame;
using avionics_screen::screen_text;
using avionics_screen::write_text;
namespace layout = autopilot_layout;

namespace {

// 0: the speed window shows the selected speed and the speed keys step it;
// any other value: the Mach number. Written by the two speed-mode buttons'
// callbacks on every update, the later one in tree order deciding; never reset.
uint8_t MachMode = 0;

double SpeedButtonCallback(ElementHeader* element) {
  auto* icon = reinterpret_cast<IconElement*>(element);
  const uint8_t a = low_8_bits(icon->variable.value.number);
  MachMode = static_cast<uint8_t>(1 - a);
  // The button shows its pressed cap while speed mode is engaged, like the other mode buttons.
  return a;
}

double MachButtonCallback(ElementHeader* element) {
  auto* icon = reinterpret_cast<IconElement*>(element);
  const uint8_t a = low_8_bits(icon->variable.value.number);
  MachMode = a;
  // The button shows its pressed cap while Mach mode is engaged, like the other mode buttons.
  return a;
}

double SpeedTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  if (MachMode == 0) {
    const uint16_t n = low_16_bits(string->variables[0].value.number);
    // A speed beyond three digits shows 999, the window's top figure, as the Mach window stops at .99.
    write_text(string, "%03d", n > 999 ? 999 : int(n));
    return n;
  }
  double x = string->variables[1].value.number * 100.0;
  if (x > 99.0) x = 99.0;
  // A Mach number held as a double times 100 can fall a hair short of the
  // hundredth it stands for (0.57 gives 56.99999...), so allow a millionth.
  const double hundredths = x + 1e-6;
  // A negative Mach number, which has no meaning for the autopilot, shows .00.
  const uint8_t m = hundredths < 0 ? 0 : low_8_bits(hundredths);
  write_text(string, ".%02d", int(m));
  return x;
}

double VsTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  // The whole number as a signed 32-bit number (its low 32 bits in two's
  // complement); NaN and the infinities give 0.
  const int32_t vs = wrap_i32(string->variables[0].value.number);
  // A vertical speed beyond five characters shows the window's limit, 99999 climbing or -9999 descending.
  const int32_t shown = vs > 99999 ? 99999 : vs < -9999 ? -9999 : vs;
  write_text(string, "%05d", int(shown));
  return vs;
}

int32_t SpeedUpClick(Point*, uint32_t) {
  host().trigger_key_event(MachMode == 0 ? key_event::ApSpeedUp : key_event::ApMachUp, 0);
  return 0;
}

int32_t SpeedDownClick(Point*, uint32_t) {
  host().trigger_key_event(MachMode == 0 ? key_event::ApSpeedDown : key_event::ApMachDown, 0);
  return 0;
}

constinit auto ListA = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::AnnunciatorPower, FailureAction::NoDraw}});
constinit auto ListB =
    failures({{failure_key::AirData, FailureAction::Freeze}, {failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::AnnunciatorPower, FailureAction::NoDraw}});

constexpr uint32_t Overlay = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent;  // 0x4003

// Declared here, defined with its text table below.
double LabelTextCallback(ElementHeader* element);

// The element tree is one chain: each element is the only child of the one
// before it, so tree order is also the drawing order. The elements are
// declared first so that the chain below reads in that order.
extern StaticImageElement NightLayer;
extern IconElement AltDot, YdDot, NavDot, MachDot, SpdDot, HdgDot;
extern IconElement AltButton, YdButton, StepDownButton, StepUpButton, NavButton, MachButton, SpdButton, HdgButton;
extern IconElement LeverIcon, LampIcon;
extern StringElement VsWindow, SpeedWindow, ModeNames, SpdLabel, VsLabel;

constinit auto BackgroundChildren = children({&NightLayer.header});
constinit auto NightLayerChildren = children({&AltDot.header});
constinit auto AltDotChildren = children({&YdDot.header});
constinit auto YdDotChildren = children({&NavDot.header});
constinit auto NavDotChildren = children({&MachDot.header});
constinit auto MachDotChildren = children({&SpdDot.header});
constinit auto SpdDotChildren = children({&HdgDot.header});
constinit auto HdgDotChildren = children({&AltButton.header});
constinit auto AltButtonChildren = children({&YdButton.header});
constinit auto YdButtonChildren = children({&StepDownButton.header});
constinit auto StepDownChildren = children({&StepUpButton.header});
constinit auto StepUpChildren = children({&NavButton.header});
constinit auto NavButtonChildren = children({&MachButton.header});
constinit auto MachButtonChildren = children({&SpdButton.header});
constinit auto SpdButtonChildren = children({&HdgButton.header});
constinit auto HdgButtonChildren = children({&LeverIcon.header});
constinit auto LeverChildren = children({&LampIcon.header});
constinit auto LampChildren = children({&VsWindow.header});
constinit auto VsWindowChildren = children({&SpeedWindow.header});
constinit auto SpeedWindowChildren = children({&ModeNames.header});
constinit auto ModeNamesChildren = children({&SpdLabel.header});
constinit auto SpdLabelChildren = children({&VsLabel.header});

// A two-state button or dot of the chain.
constexpr IconElement mode_icon(int32_t resource_id, Point position, uint32_t token, ElementHeader* const* next,
                                const FailureRecord* failure_list, ElementCallback callback = nullptr) {
  return {
      .header = {.kind = ElementKind::Icon, .resource_id = resource_id, .position = position,
                 .gauge_header = &ModuleGauge, .children = next, .failure_list = failure_list,
                 .image_flags = Overlay},
      .variable = bind(token),
      .switch_mode = 3,
      .state_count = 2,
      .scroll = {0, 0},
      .callback = callback,
  };
}

// A fixed label of the screen.
constexpr StringElement label(Point position, Size box, uint32_t max_chars, ElementHeader* const* next) {
  return screen_text({.position = position, .box = box, .max_chars = max_chars, .variables = {},
                      .callback = LabelTextCallback, .failure_list = ListA.data(), .highlights = nullptr, .next = next});
}

constinit StaticImageElement Background = background_image(layout::bitmap::Background, BackgroundChildren.data());
constinit StaticImageElement NightLayer = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = layout::bitmap::NightLayer, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = NightLayerChildren.data(),
               .failure_list = ListA.data(), .image_flags = Overlay},
};

// The screen's mode dots. The two SPD dots lie on one spot: the speed-mode dot
// at state 0 is all key colour, so a lit Mach-mode dot beneath it stays visible.
constinit IconElement AltDot = mode_icon(layout::bitmap::ModeDot, layout::AltDot, token::ApAltitude, AltDotChildren.data(), ListB.data());
constinit IconElement YdDot = mode_icon(layout::bitmap::ModeDot, layout::YdDot, token::YawDamper, YdDotChildren.data(), ListA.data());
constinit IconElement NavDot = mode_icon(layout::bitmap::ModeDot, layout::NavDot, token::ApNav, NavDotChildren.data(), ListA.data());
constinit IconElement MachDot = mode_icon(layout::bitmap::ModeDot, layout::SpdDot, token::ApMachHold, MachDotChildren.data(), ListB.data());
constinit IconElement SpdDot = mode_icon(layout::bitmap::ModeDot, layout::SpdDot, token::ApSpeedHold, SpdDotChildren.data(), ListB.data());
constinit IconElement HdgDot = mode_icon(layout::bitmap::ModeDot, layout::HdgDot, token::ApHeading, HdgDotChildren.data(), ListA.data());

// The push buttons. The step buttons are bound to no variable and so always
// show their released cap.
constinit IconElement AltButton = mode_icon(layout::bitmap::AltCap, layout::AltCap, token::ApAltitude, AltButtonChildren.data(), ListB.data());
constinit IconElement YdButton = mode_icon(layout::bitmap::YdCap, layout::YdCap, token::YawDamper, YdButtonChildren.data(), ListA.data());
constinit IconElement StepDownButton = mode_icon(layout::bitmap::StepDownCap, layout::StepDownCap, 0, StepDownChildren.data(), ListA.data());
constinit IconElement StepUpButton = mode_icon(layout::bitmap::StepUpCap, layout::StepUpCap, 0, StepUpChildren.data(), ListA.data());
constinit IconElement NavButton = mode_icon(layout::bitmap::NavCap, layout::NavCap, token::ApNav, NavButtonChildren.data(), ListA.data());
constinit IconElement MachButton =
    mode_icon(layout::bitmap::MachCap, layout::MachCap, token::ApMachHold, MachButtonChildren.data(), ListB.data(), MachButtonCallback);
constinit IconElement SpdButton =
    mode_icon(layout::bitmap::SpdCap, layout::SpdCap, token::ApSpeedHold, SpdButtonChildren.data(), ListB.data(), SpeedButtonCallback);
constinit IconElement HdgButton = mode_icon(layout::bitmap::HdgCap, layout::HdgCap, token::ApHeading, HdgButtonChildren.data(), ListA.data());

constinit IconElement LeverIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = layout::bitmap::Lever, .position = {layout::Lever.x, layout::Lever.y},
               .gauge_header = &ModuleGauge, .children = LeverChildren.data(),
               .failure_list = ListA.data(), .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::ApMaster),
    .switch_mode = 3,
    .state_count = 2,
    .scroll = {0, 0},
};
constinit IconElement LampIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = layout::bitmap::Lamp, .position = {layout::Lamp.x, layout::Lamp.y},
               .gauge_header = &ModuleGauge, .children = LampChildren.data(),
               .failure_list = ListA.data(), .image_flags = Overlay},
    .variable = bind(token::ApMaster),
    .switch_mode = 0,
    .state_count = 2,
    .scroll = {0, 0},
};

constinit StringElement VsWindow = screen_text({.position = {32, 115}, .box = {40, 16}, .max_chars = 5,
                                                .variables = {bind(token::ApSelectedVerticalSpeed)},
                                                .callback = VsTextCallback, .failure_list = ListA.data(),
                                                .highlights = nullptr, .next = VsWindowChildren.data()});
constinit StringElement SpeedWindow = screen_text(
    {.position = {31, 100}, .box = {24, 16}, .max_chars = 3,
     .variables = {bind(token::ApSelectedSpeed), bind(token::ApSelectedMach), bind(token::Altitude)},
     .callback = SpeedTextCallback, .failure_list = ListA.data(),
     .highlights = nullptr, .next = SpeedWindowChildren.data()});
constinit StringElement ModeNames = label({5, 134}, {72, 8}, 18, ModeNamesChildren.data());
constinit StringElement SpdLabel = label({5, 103}, {15, 10}, 3, SpdLabelChildren.data());
constinit StringElement VsLabel = label({6, 120}, {15, 10}, 3, nullptr);

struct FixedText {
  const StringElement* element;
  const char* text;
};
constexpr FixedText LabelTexts[] = {
    {&ModeNames, "HDG ALT NAV SPD YD"},
    {&SpdLabel, "SPD"},
    {&VsLabel, "V/S"},
};

double LabelTextCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  for (const FixedText& label : LabelTexts)
    if (label.element == string) write_text(string, "%s", label.text);
  return wrap_i32(string->variables[0].value.number);
}

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, help_id::Autopilot),
    parent(layout::Lever, help_id::Switch),
    child({0, 0, layout::Lever.width, layout::Lever.height}, Cursor::Hand, MouseFlags::LeftClick, key_event::ApMaster),  // lever switch
    end_parent(),
    parent(layout::cap_box(layout::HdgCap), help_id::ApHeading),
    child(layout::WholeCap, Cursor::Hand, MouseFlags::LeftClick, key_event::ApHeading),  // HDG
    end_parent(),
    parent(layout::cap_box(layout::SpdCap), help_id::ApSpeedHold),
    child(layout::WholeCap, Cursor::Hand, MouseFlags::LeftClick, key_event::ApSpeedHold),  // SPD
    end_parent(),
    parent(layout::cap_box(layout::MachCap), help_id::ApMachHold),
    child(layout::WholeCap, Cursor::Hand, MouseFlags::LeftClick, key_event::ApMachHold),  // Mach
    end_parent(),
    parent(layout::cap_box(layout::NavCap), help_id::ApNav),
    child(layout::WholeCap, Cursor::Hand, MouseFlags::LeftClick, key_event::ApNav),  // NAV
    end_parent(),
    parent(layout::cap_box(layout::StepUpCap), help_id::VerticalSpeedKeys),
    child(layout::WholeCap, Cursor::UpArrow, MouseFlags::LeftClickRepeat, key_event::ApVerticalSpeedUp),  // step up
    end_parent(),
    parent(layout::cap_box(layout::StepDownCap), help_id::VerticalSpeedKeys),
    child(layout::WholeCap, Cursor::DownArrow, MouseFlags::LeftClickRepeat, key_event::ApVerticalSpeedDown),  // step down
    end_parent(),
    parent(layout::cap_box(layout::YdCap), help_id::YawDamper),
    child(layout::WholeCap, Cursor::Hand, MouseFlags::LeftClick, key_event::YawDamper),  // YD
    end_parent(),
    parent(layout::cap_box(layout::AltCap), help_id::ApAltitude),
    child(layout::WholeCap, Cursor::Hand, MouseFlags::LeftClick, key_event::ApAltitude),  // ALT
    end_parent(),
    parent(layout::LeftKnob, help_id::HeadingKnob),
    child({0, 0, 13, 28}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, key_event::ApHeadingBugDown),   // left knob down
    child({14, 0, 13, 28}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, key_event::ApHeadingBugUp),    // left knob up
    end_parent(),
    parent(layout::RightKnob, help_id::AltitudeKnob),
    child({0, 0, 13, 28}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, key_event::ApAltitudeDown),   // right knob down
    child({14, 0, 13, 28}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, key_event::ApAltitudeUp),    // right knob up
    end_parent(),
    parent(layout::SpeedKeys, help_id::SelectedSpeedKeys),
    child({0, 0, 12, 12}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, SpeedUpClick),
    child({1, 13, 12, 12}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, SpeedDownClick),
    end_parent(),
    end_parent(),
});
static_assert(MouseAreas.size() == 42);

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Autopilot",
               .root_slot = Root.data(),
               .default_width_mm = layout::DefaultWidthMm,
               .mouse_areas = MouseAreas.data()});
