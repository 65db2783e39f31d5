// A module that misbehaves in one routine, chosen when it is built:
//   MISBEHAVE_WHAT   1 writes through a null pointer, 2 aborts, 3 overflows
//                    its stack, 4 spins for ever, 5 says far more than a
//                    pipe holds on stderr and then aborts (at once, trial
//                    included), 6 behaves but counts its installs (a
//                    character appended to $MISBEHAVE_COUNT_FILE each)
//   MISBEHAVE_WHERE  1 in its lamp's callback at its MisbehaveAtUpdate-th
//                    update, 2 in its mouse function, 3 on install,
//                    4 on kill
// Install and kill misbehave only while the aircraft stands on the ground,
// so the load-time trial (no aircraft, every variable 0) passes the module and
// the fault shows only in a running panel, as faults do. Its lamp is lit by
// the pitot heat switch, so a test can tell the gauge still runs.
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>

#include "frame/module.h"

using namespace frame;

namespace {

constexpr int MisbehaveAtUpdate = 4;

volatile int* volatile Nowhere = nullptr;
volatile int Sink = 0;
volatile int DepthLimit = 1 << 30;  // far deeper than any stack goes

int Deeper(int n) {
  volatile char frame[4096];
  frame[0] = char(n);
  if (n > DepthLimit) return 0;
  return Deeper(n + 1) + frame[0];
}

void Misbehave() {
#if MISBEHAVE_WHAT == 1
  *Nowhere = 1;
#elif MISBEHAVE_WHAT == 2
  std::abort();
#elif MISBEHAVE_WHAT == 3
  Sink = Deeper(0);
#elif MISBEHAVE_WHAT == 4
  for (;;) Sink = Sink + 1;
#endif
}

constinit ModuleVar OnGroundVar = bind(token::OnGround);

bool OnTheGround() {
  host().lookup_var(&OnGroundVar);
  return OnGroundVar.value.number > 0;
}

int Updates = 0;

double LampCallback(ElementHeader* element) {
  ++Updates;
  if (MISBEHAVE_WHERE == 1 && Updates == MisbehaveAtUpdate) Misbehave();
  return reinterpret_cast<IconElement*>(element)->variable.value.number;
}

int32_t Press(Point*, uint32_t) {
  if (MISBEHAVE_WHERE == 2) Misbehave();
  return 0;
}

void SayTooMuch() {
  static const char Line[] = "a module that says a great deal on its way down\n";
  for (size_t said = 0; said < (size_t(1) << 18); said += sizeof Line - 1)
    if (write(STDERR_FILENO, Line, sizeof Line - 1) < 0) break;
  std::abort();
}

void CountInstall() {
  const char* file = std::getenv("MISBEHAVE_COUNT_FILE");
  if (!file) return;
  const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return;
  if (write(fd, "i", 1) < 0) {
  }
  close(fd);
}

void Install(HostParameter parameter) {
  if (MISBEHAVE_WHAT == 5) SayTooMuch();
  if (MISBEHAVE_WHAT == 6) CountInstall();
  if (MISBEHAVE_WHERE == 3 && OnTheGround()) Misbehave();
  forward_install(parameter);
}

void Kill() {
  if (MISBEHAVE_WHERE == 4 && OnTheGround()) Misbehave();
  forward_kill();
}

constinit IconElement Lamp = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Transparent},
    .variable = bind(token::PitotHeatSwitch),
    .switch_mode = 3,
    .state_count = 2,
    .callback = LampCallback,
};
constinit auto BackgroundChildren = children({&Lamp.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data()},
};
constinit auto Root = children({&Background.header});

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, 0xAC00),
    child({0, 0, 40, 40}, Cursor::Hand, MouseFlags::LeftClick, Press),
    end_parent(),
});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Misbehaving",
    .root_slot = Root.data(),
    .lifecycle = {.query = forward_query,
                  .install = Install,
                  .initialize = forward_initialize,
                  .update = forward_update,
                  .generate = forward_generate,
                  .draw = forward_draw,
                  .kill = Kill},
    .default_width_mm = 40,
    .mouse_areas = MouseAreas.data(),
};
