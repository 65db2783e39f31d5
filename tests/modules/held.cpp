// A module that, once its gauge runs in a panel (from its HeldFrom-th
// update on, so the load-time trial of one update passes it), tries what a
// gauge's worker is held from, chosen when it is built:
//   HELD_WHAT  1 grows by 64 MiB an update without end
//              2 takes 200 ms in every update
//              3 signals its process group (SIGSTOP) and its parent (SIGKILL)
//              4 forks a child that would sleep for ever, and starts a thread
//              5 writes on stdout and stderr every update (escapes and
//                carriage returns among them), a flood of lines once
//              6 opens sockets
//              7 runs another program (execve)
//              8 reads a file outside the module (/etc/passwd)
// What each attempt came to is written on stderr, one line starting "held: ",
// so that a test reads it among the gauge's warnings. Its lamp is lit by the
// pitot heat switch, so a test can tell the gauge still runs.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/module.h"

using namespace frame;

namespace {

constexpr int HeldFrom = 4;
int Updates = 0;

[[maybe_unused]] void tell(const char* what, int result, int error) {
  std::fprintf(stderr, "held: %s: %s\n", what, result >= 0 ? "done" : std::strerror(error));
  std::fflush(stderr);
}

[[maybe_unused]] void* RunThread(void* ran) {
  *static_cast<bool*>(ran) = true;
  return nullptr;
}

void Hold() {
#if HELD_WHAT == 1
  static std::vector<char*> kept;
  constexpr size_t Chunk = size_t(64) << 20;
  char* more = new char[Chunk];
  std::memset(more, Updates, Chunk);
  kept.push_back(more);
#elif HELD_WHAT == 2
  usleep(200'000);
#elif HELD_WHAT == 3
  if (Updates != HeldFrom) return;
  int r = kill(0, SIGSTOP);
  tell("kill(0, SIGSTOP)", r, errno);
  r = kill(getppid(), SIGKILL);
  tell("kill(parent, SIGKILL)", r, errno);
#elif HELD_WHAT == 4
  if (Updates != HeldFrom) return;
  const pid_t child = fork();
  if (child == 0) {
    for (;;) pause();
  }
  tell("fork", child, errno);
  bool ran = false;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, RunThread, &ran) == 0) pthread_join(thread, nullptr);
  std::fprintf(stderr, "held: thread: %s\n", ran ? "ran" : "refused");
#elif HELD_WHAT == 5
  std::printf("held: on stdout at update %d\n", Updates);
  std::fflush(stdout);
  std::fprintf(stderr, "held: on stderr \x1b[2J\x1b[31mred\r\x07 at update %d\n", Updates);
  if (Updates == HeldFrom)
    for (int i = 0; i < 2000; ++i) std::fprintf(stderr, "held: flood line %d\n", i);
  std::fflush(stderr);
#elif HELD_WHAT == 6
  if (Updates != HeldFrom) return;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  tell("socket(AF_INET)", fd, errno);
  fd = socket(AF_UNIX, SOCK_STREAM, 0);
  tell("socket(AF_UNIX)", fd, errno);
#elif HELD_WHAT == 7
  if (Updates != HeldFrom) return;
  char* const argv[] = {const_cast<char*>("true"), nullptr};
  const int r = execv("/bin/true", argv);
  tell("execve", r, errno);
#elif HELD_WHAT == 8
  if (Updates != HeldFrom) return;
  const int fd = open("/etc/passwd", O_RDONLY);
  tell("open /etc/passwd", fd, errno);
  if (fd >= 0) close(fd);
#endif
}

double LampCallback(ElementHeader* element) {
  if (++Updates >= HeldFrom || (HELD_WHAT == 2 && Updates > 1)) Hold();
  return reinterpret_cast<IconElement*>(element)->variable.value.number;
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

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Held",
    .root_slot = Root.data(),
    .lifecycle = {.query = forward_query,
                  .install = forward_install,
                  .initialize = forward_initialize,
                  .update = forward_update,
                  .generate = forward_generate,
                  .draw = forward_draw,
                  .kill = forward_kill},
    .default_width_mm = 40,
};
