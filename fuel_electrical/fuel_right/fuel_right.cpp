// "FuelQR": the right tank's fuel quantity, one needle over a 0 to 300 scale
// on a dial marked R. The gauge takes no clicks; its area gives the tooltip.
#include "fuel_right_dial.h"
#include "frame/module.h"

using namespace frame;

namespace {

using namespace fuel_right;

// Keeps the needle between empty and a little past full; a value that is not
// a number shows empty. The fetched value stays as the host delivered it.
double FuelQuantityCallback(ElementHeader* element) {
  const double v = reinterpret_cast<NeedleElement*>(element)->variable.value.number;
  if (v > NeedleStop) return NeedleStop;
  if (v < 0 || v != v) return 0;
  return v;
}

// List A: the dial face, the needle and the overlay fall to zero together.
constinit auto ListA = failures({{failure_key::PowerLost, FailureAction::Zero},
                                 {failure_key::FuelQuantitySensing, FailureAction::Zero}});

constinit auto Scale = calibration(FuelScale);

constinit StaticImageElement Overlay = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = resource::Overlay, .position = {0, 0},
               .pivot = {0, 0}, .gauge_header = &ModuleGauge, .failure_list = ListA.data(),
               .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
};

constinit auto NeedleChildren = children({&Overlay.header});

constinit NeedleElement Needle = {
    .header = {.kind = ElementKind::Needle, .resource_id = resource::Needle, .position = NeedlePivotOnDial,
               .pivot = NeedlePivotInBitmap, .gauge_header = &ModuleGauge, .children = NeedleChildren.data(),
               .failure_list = ListA.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::FuelRight),
    .callback = FuelQuantityCallback,
    .calibration = Scale.data(),
    .calibration_rows = Scale.size(),
    .turning_rate = 6,
};

constinit auto FaceChildren = children({&Needle.header});

constinit StaticImageElement DialFace = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = resource::DialFace, .position = {0, 0},
               .pivot = {0, 0}, .gauge_header = &ModuleGauge, .children = FaceChildren.data(),
               .failure_list = ListA.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
};

constinit auto BackgroundChildren = children({&DialFace.header});

constinit StaticImageElement BackgroundImage = background_image(resource::Background, BackgroundChildren.data());

constinit auto MouseAreas = tooltip_areas({0, 0, 74, 74}, help_id::FuelQuantity);

constinit auto Root = children({&BackgroundImage.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "FuelQR",
               .root_slot = Root.data(),
               .default_width_mm = 74,
               .mouse_areas = MouseAreas.data()});
