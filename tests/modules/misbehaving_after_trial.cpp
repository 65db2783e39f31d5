// Modules whose declarations check out and whose trial goes well, but whose
// load-time code misbehaves once it is not being tried (the trial alone
// sets a processor-time limit, so a module can tell): a thread started at
// load that crashes a moment later, an exit, chatter on stdout and stderr
// with a note of which program loaded it, a trial that takes its time, and
// an exit chosen by a mark in the file's own bytes (so that a replacement of
// the same size can differ only there). One source, one behaviour per build.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "frame/module.h"

using namespace frame;

// The mark a test rewrites in the file ("keep" or "exit").
extern "C" __attribute__((used, visibility("default"))) const volatile char PanelTestMode[] = "PANEL-TEST-MODE:keep";

namespace {

[[maybe_unused]] bool in_trial() {
  rlimit cpu{};
  return getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_cur != RLIM_INFINITY;
}

// Which program loaded the module, and whether it was trying it: one line
// to the file $PANEL_TEST_LOAD_NOTES names.
[[maybe_unused]] void note_loader() {
  const char* notes = std::getenv("PANEL_TEST_LOAD_NOTES");
  if (!notes || !*notes) return;
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  const char* name = std::strrchr(exe, '/');
  char line[PATH_MAX + 64];
  const int len = std::snprintf(line, sizeof line, "%s %s\n", name ? name + 1 : exe, in_trial() ? "trial" : "run");
  const int fd = open(notes, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line, size_t(len)) < 0) {
  }
  close(fd);
}

__attribute__((constructor)) void AtLoad() {
#if defined(AFTER_TRIAL_LATER_CRASH)
  // A moment after load: $PANEL_TEST_CRASH_AFTER_S, else 0.3 s.
  if (!in_trial())
    std::thread([] {
      const char* after = std::getenv("PANEL_TEST_CRASH_AFTER_S");
      usleep(useconds_t((after ? std::atof(after) : 0.3) * 1e6));
      *static_cast<volatile int*>(nullptr) = 1;
    }).detach();
#elif defined(AFTER_TRIAL_EXIT)
  if (!in_trial()) _exit(0);
#elif defined(AFTER_TRIAL_LOGS)
  note_loader();
  std::printf("a module that talks on stdout as it loads\n");
  std::fflush(stdout);
  std::fprintf(stderr, "a module that talks on stderr as it loads\n");
#elif defined(AFTER_TRIAL_SLOW_TRIAL)
  // Seconds of waiting (not of processor time) in every trial.
  if (in_trial()) {
    const char* wait = std::getenv("PANEL_TEST_TRIAL_WAIT_S");
    usleep(useconds_t((wait ? std::atof(wait) : 1.0) * 1e6));
  }
#elif defined(AFTER_TRIAL_MARKED)
  char mode[5] = {};
  for (int i = 0; i < 4; ++i) mode[i] = PanelTestMode[16 + i];
  if (std::strcmp(mode, "exit") == 0) _exit(0);
#endif
}

constinit IconElement Icon = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Transparent},
    .variable = bind(13),
    .switch_mode = 3,
    .state_count = 1,
};
constinit auto BackgroundChildren = children({&Icon.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data(), .image_flags = ImageFlags::Transparent},
};
constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "After Trial",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
};
