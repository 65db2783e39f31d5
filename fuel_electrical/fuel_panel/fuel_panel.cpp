// "FuelManagement": the fuel management panel, the left and right tank
// switches with the crossfeed knob between them. Each control's column sends
// its key event; the marker beside the small top knob shows which tank the
// host says feeds the engines. No code of its own: all of it is declared.
#include "fuel_panel_layout.h"
#include "frame/module.h"

using namespace frame;

namespace {

using namespace fuel_panel;

constinit auto MarkerFailures = failures({{failure_key::PowerLost, FailureAction::NoDraw},
                                          {failure_key::AnnunciatorPower, FailureAction::NoDraw}});

constinit IconElement Marker = {
    .header = {.kind = ElementKind::Icon, .resource_id = resource::MarkerFirstState, .position = {0, 0},
               .pivot = {0, 0}, .gauge_header = &ModuleGauge, .failure_list = MarkerFailures.data(),
               .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::Crossfeed),
    .switch_mode = 3,
    .state_count = MarkerStates,
    .scroll = {0, 0},
};

constinit auto BackgroundChildren = children({&Marker.header});

constinit StaticImageElement BackgroundImage = background_image(resource::Background, BackgroundChildren.data());

// The events are consecutive numbers, but the columns do not send them in
// that order: the left switch the middle one, the crossfeed the lowest.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, help_id::None),
    parent({0, 0, 112, 78}, help_id::FuelManagement),
    child(LeftSwitchColumn, Cursor::Hand, MouseFlags::LeftClick, key_event::FuelSelectLeft),
    child(CrossfeedColumn, Cursor::Hand, MouseFlags::LeftClick, key_event::CrossfeedKnob),
    child(RightSwitchColumn, Cursor::Hand, MouseFlags::LeftClick, key_event::FuelSelectRight),
    end_parent(),
    end_parent(),
});

constinit auto Root = children({&BackgroundImage.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "FuelManagement",
               .root_slot = Root.data(),
               .default_width_mm = 112,
               .mouse_areas = MouseAreas.data()});
