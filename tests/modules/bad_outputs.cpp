// A module whose worker hands back what no worker of the host's own would:
// code that runs in the worker can reach the shared block, so at its
// FaultAtUpdate-th update (or the first after it that follows a response
// with a display) this one writes a response of its own there, with
// one thing wrong, marks it answered and waits to be stopped. Which thing,
// BAD_OUTPUT names (set when it is built):
//   nan_angle, huge_angle      its needle's angle NaN, or 1e300 degrees
//   short_display              a display one element short
//   wrong_kind                 its lamp handed back as a needle
//   wrong_state                its lamp in state 1,000,000,000 of 3
//   text_flood                 400,000 characters in a string of 8
//   highlight_flood            60,000 highlight ranges
//   self_inner, self_parent    a mouse area inside itself, or its own parent
//   inner_out_of_range         an inner area index of 1,000,000
//   nan_box                    a mouse area box at NaN
//   warning_flood              10,000 warnings
//   key_event_flood            100,000 key events in one response
//   size_lie                   a response size past the block
//   garbage                    bytes that are no response
// Others misbehave through the services alone, as any module may:
//   key_flood                  sends 100,000 key events in every update
//   huge_rows                  a needle calibrated from -1e308 to 1e308, shown at 1e308
//   odd_lookup                 looks up a variable record outside its own data
// In the load-time trial there is no shared block (and only one update), so
// the trial passes it.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "frame/module.h"
#include "host/contain/protocol.h"

using namespace frame;

namespace {

constexpr std::string_view Fault = BAD_OUTPUT;
constexpr int FaultAtUpdate = 4;
// Whether the fault is in a response of its own making.
constexpr bool Forges = Fault != "key_flood" && Fault != "huge_rows" && Fault != "odd_lookup";

// The block the worker shares with the host: the mapping of its memfd.
panel::contain::Channel* find_channel() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return nullptr;
  char line[512];
  unsigned long begin = 0;
  while (std::fgets(line, sizeof line, maps))
    if (std::strstr(line, "gauge-channel") && std::sscanf(line, "%lx-", &begin) == 1) break;
    else begin = 0;
  std::fclose(maps);
  return reinterpret_cast<panel::contain::Channel*>(begin);
}

void forge_outputs(panel::GaugeOutputs& o) {
  using panel::ResolvedArea;
  // The areas as the worker resolves them: the whole gauge, a button inside.
  ResolvedArea outer{.entry = 1, .parent = -1, .child = false, .x = 0, .y = 0, .width = 40, .height = 40,
                     .cursor = Cursor::None, .help_id = 0xAC00, .mouse_flags = 0, .key_event = 0,
                     .function = nullptr, .inner = {1}};
  ResolvedArea button{.entry = 2, .parent = 0, .child = true, .x = 0, .y = 0, .width = 40, .height = 40,
                      .cursor = Cursor::Hand, .help_id = 0, .mouse_flags = MouseFlags::LeftClick,
                      .key_event = 0x1FFFF, .function = nullptr, .inner = {}};
  auto areas = [&] {
    o.mouse_areas_included = true;
    o.mouse_areas = {outer, button};
  };
  auto& d = o.display;
  if (Fault == "nan_angle") d[1].angle_deg = std::numeric_limits<double>::quiet_NaN();
  else if (Fault == "huge_angle") d[1].angle_deg = 1e300;
  else if (Fault == "short_display") d.pop_back();
  else if (Fault == "wrong_kind") d[2].kind = ElementKind::Needle;
  else if (Fault == "wrong_state") d[2].state = 1000000000;
  else if (Fault == "text_flood") d[3].text.assign(400000, 'W');
  else if (Fault == "highlight_flood") d[3].highlight.assign(60000, {0, 0});
  else if (Fault == "self_inner") areas(), o.mouse_areas[0].inner = {0};
  else if (Fault == "self_parent") areas(), o.mouse_areas[1].parent = 1;
  else if (Fault == "inner_out_of_range") areas(), o.mouse_areas[0].inner = {1000000};
  else if (Fault == "nan_box") areas(), o.mouse_areas[1].x = std::numeric_limits<double>::quiet_NaN();
  else if (Fault == "warning_flood") o.warnings.assign(10000, "\x1b[2J a warning that clears the screen\r");
  else if (Fault == "key_event_flood") o.key_events.assign(100000, {0x1FFFF, 1});
}

// The display of the last response that carried one.
panel::GaugeOutputs LastDisplayed;

void note_last_display(panel::contain::Channel* channel) {
  panel::GaugeOutputs o;
  if (panel::read_outputs(std::string_view(channel->output, channel->output_size), o) && o.display_included)
    LastDisplayed = o;
}

// Hands back a response of its own for the command being run, then waits
// for the host to stop the worker. Returns when it has seen no display to
// change yet (the responses before it may all have been to other commands),
// to try again at the next update.
void forge() {
  panel::contain::Channel* channel = find_channel();
  if (!channel) return;
  note_last_display(channel);
  std::string bytes;
  if (Fault == "garbage") {
    bytes.assign(64, '\xEE');
  } else {
    // The last response with a display the worker handed back, changed.
    panel::GaugeOutputs o = LastDisplayed;
    if (!o.display_included || o.display.size() != 4) return;
    forge_outputs(o);
    panel::write_outputs(bytes, o);
  }
  if (bytes.size() > panel::contain::OutputCapacity) return;
  std::memcpy(channel->output, bytes.data(), bytes.size());
  channel->output_size = Fault == "size_lie" ? uint32_t(panel::contain::OutputCapacity + 1) : uint32_t(bytes.size());
  channel->response.store(channel->request.load());
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&channel->response), FUTEX_WAKE, 1, nullptr, nullptr, 0);
  for (;;) pause();
}

int Updates = 0;

double NeedleCallback(ElementHeader*) {
  ++Updates;
  if (Fault == "huge_rows") return 1e308;
  if (Fault == "key_flood" && Updates > 1)
    for (uint32_t i = 0; i < 100000; ++i) host().trigger_key_event(0x1FFFF, i);
  if (Fault == "odd_lookup" && Updates > 1) {
    ModuleVar nowhere = bind(token::OnGround);
    host().lookup_var(&nowhere);
  }
  if (!Forges) {
  } else if (Updates < FaultAtUpdate) {
    if (panel::contain::Channel* channel = find_channel()) note_last_display(channel);
  } else {
    forge();
  }
  // A new angle in every update, so that every response carries the display.
  return double(Updates % 10) * 10;
}

#ifdef BAD_OUTPUT_HUGE_ROWS
constinit auto Rows = calibration({{-1e308, {20, 0}}, {1e308, {40, 20}}});
#else
constinit auto Rows = calibration({{0, {20, 0}}, {100, {40, 20}}});
#endif

constinit NeedleElement Needle = {
    .header = {.kind = ElementKind::Needle, .resource_id = 0x1200, .position = {20, 20}, .pivot = {2, 2},
               .gauge_header = &ModuleGauge, .image_flags = ImageFlags::Transparent},
    .variable = bind(0),
    .callback = NeedleCallback,
    .calibration = Rows.data(),
    .calibration_rows = 2,
};

constinit IconElement Lamp = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Transparent},
    .variable = bind(token::PitotHeatSwitch),
    .switch_mode = 3,
    .state_count = 3,
};

double TextCallback(ElementHeader* element) {
  auto* s = reinterpret_cast<StringElement*>(element);
  std::snprintf(s->text, s->max_chars + 1, "%d", Updates);
  return Updates;
}

constinit auto TextHighlights = highlights({{1, 0, 1}});

constinit StringElement Text = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = {2, 28}, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Bright},
    .variables = {bind(0), bind(0), bind(0)},
    .callback = TextCallback,
    .box = {36, 10},
    .foreground_rgb = 0x00FF00, .background_rgb = 0x000000, .highlight_rgb = 0xFFFF00,
    .font_face = "Courier New", .font_weight = 400, .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = 8,
    .highlights = TextHighlights.data(),
};

constinit auto BackgroundChildren = children({&Needle.header, &Lamp.header, &Text.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data()},
};
constinit auto Root = children({&Background.header});

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, 0xAC00),
    child({0, 0, 40, 40}, Cursor::Hand, MouseFlags::LeftClick, 0x1FFFF),
    end_parent(),
});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "BadOutputs",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
    .mouse_areas = MouseAreas.data(),
};
