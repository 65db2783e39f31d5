// "Engines": the two engine start buttons. A button held down sends its
// engine's start key event again and again; it lights while its engine's
// starter runs.
#include "engine_start_resources.h"
#include "frame/module.h"

using namespace frame;
using namespace engine_start;

namespace {

// One state: the light shows only while the starter variable is exactly 1.
double StarterLightCallback(ElementHeader* element) {
  // The cast holds because header is the first member of IconElement and both users of this
  // callback are icons. 1 gives 0, the light's one state; 0 gives -1 and 2 gives 1, which match no
  // state, so the light stays dark.
  return reinterpret_cast<IconElement*>(element)->variable.value.number - 1;
}

// One list for both lights.
constinit auto DarkWithoutPower = failures({{failure_key::PowerLost, FailureAction::NoDraw}});

constexpr uint32_t LightFlags = ImageFlags::Bright | ImageFlags::Erase | ImageFlags::Transparent;

// Drawn as a child of Buttons, over the left button's own dark face. Its bitmap keeps the key
// colour in the corners, so the ring underneath still shows there.
constinit IconElement LeftLight = {
    .header = {.kind = ElementKind::Icon, .resource_id = LitFaceBitmap, .position = LeftFace,
               .gauge_header = &ModuleGauge, .failure_list = DarkWithoutPower.data(), .image_flags = LightFlags},
    .variable = bind(token::StarterLeft),
    .switch_mode = 0,
    .state_count = 1,
    .scroll = {0, 0},
    .callback = StarterLightCallback,
};

// The same bitmap as the left light, moved to RightFace; only the position and the variable
// differ.
constinit IconElement RightLight = {
    .header = {.kind = ElementKind::Icon, .resource_id = LitFaceBitmap, .position = RightFace,
               .gauge_header = &ModuleGauge, .failure_list = DarkWithoutPower.data(), .image_flags = LightFlags},
    .variable = bind(token::StarterRight),
    .switch_mode = 0,
    .state_count = 1,
    .scroll = {0, 0},
    .callback = StarterLightCallback,
};

constinit auto ButtonsChildren = children({&LeftLight.header, &RightLight.header});

// It has no failure list, so the buttons stay visible when a power loss darkens the lights.
constinit StaticImageElement Buttons = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = ButtonsBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = ButtonsChildren.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::NoStaticBlending | ImageFlags::Transparent},
};

// Measured from the enclosing parent's corner, not the gauge's: inside the left parent it covers x
// 14 to 31 and y 11 to 25.
constexpr Box FaceArea{0, 0, FaceSize.width, FaceSize.height};

// Each parent needs its own end_parent, and the last one closes WholeGauge. Between the buttons
// just the outer parent matches, which gives a tooltip but sends no event.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, help_id::EngineStart),
    parent({LeftFace.x, LeftFace.y, FaceSize.width, FaceSize.height}, help_id::StartLeftEngine),
    child(FaceArea, Cursor::Hand, MouseFlags::LeftClickRepeat, key_event::EngineStartLeft),
    end_parent(),
    parent({RightFace.x, RightFace.y, FaceSize.width, FaceSize.height}, help_id::StartRightEngine),
    child(FaceArea, Cursor::Hand, MouseFlags::LeftClickRepeat, key_event::EngineStartRight),
    end_parent(),
    end_parent(),
});

constinit auto Root = children({&Buttons.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Engines",
               .root_slot = Root.data(),
               .default_width_mm = 173,
               .mouse_areas = MouseAreas.data()});
