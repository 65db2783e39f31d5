// The worker program of a contained gauge: tries one module (in a child of
// its own, before any of the module's code runs here), confines itself,
// opens the module, describes it to the host, runs its gauge on the
// commands the host leaves in the shared block, and hands back the outputs.
// See contained_gauge.h for the design.
//
//   panel-gauge-worker MODULE_FILE CHANNEL_FD [--contents PATH] [--trial WALL_S CPU_S MEMORY_BYTES] [--describe-only]
//
// MODULE_FILE names the module in messages; its bytes are read from PATH
// (the host's private copy, "/proc/self/fd/N", passed down) when given.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "host/contain/confinement.h"
#include "host/contain/protocol.h"
#include "host/evaluate/bounded_log.h"
#include "host/contain/description.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/trial.h"

using namespace panel;
using namespace panel::contain;

namespace {

void tell_ready(Channel& channel, const std::string& error) {
  std::snprintf(channel.error, sizeof channel.error, "%s", error.c_str());
  channel.response.store(0, std::memory_order_release);
  futex_wake(channel.response);
}

// The description (or the problems that stopped the worker) goes in the
// output area as the worker says it is ready.
void tell_described(Channel& channel, const ModuleDescription& description) {
  std::string bytes;
  write_description(bytes, description);
  if (bytes.size() > OutputCapacity) {
    ModuleDescription too_large;
    too_large.problems = {"its description is larger than its worker's channel holds"};
    bytes.clear();
    write_description(bytes, too_large);
  }
  std::memcpy(channel.output, bytes.data(), bytes.size());
  channel.output_size = uint32_t(bytes.size());
  tell_ready(channel, "");
}

// The descriptor a "/proc/self/fd/N" path names; -1 for any other path.
int descriptor_of(const std::string& path) {
  constexpr std::string_view Prefix = "/proc/self/fd/";
  if (!path.starts_with(Prefix) || path.size() == Prefix.size()) return -1;
  int fd = 0;
  for (char c : path.substr(Prefix.size())) {
    if (c < '0' || c > '9' || fd > 100000) return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  std::string contents;
  bool trial = false, describe_only = false;
  TrialLimits limits;
  bool usage_ok = argc >= 3;
  for (int i = 3; usage_ok && i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--contents" && i + 1 < argc) contents = argv[++i];
    else if (arg == "--trial" && i + 3 < argc) {
      trial = true;
      limits.wall_s = std::atof(argv[++i]);
      limits.cpu_s = std::atof(argv[++i]);
      limits.memory_bytes = size_t(std::strtoull(argv[++i], nullptr, 10));
    } else if (arg == "--describe-only") describe_only = true;
    else usage_ok = false;
  }
  if (!usage_ok) {
    std::fprintf(stderr,
                 "usage: %s MODULE_FILE CHANNEL_FD [--contents PATH] [--trial WALL_S CPU_S MEMORY_BYTES] [--describe-only] "
                 "(started by the panel, one per gauge)\n",
                 argv[0]);
    return 2;
  }
  // The worker never outlives the host.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int fd = std::atoi(argv[2]);
  void* map = mmap(nullptr, sizeof(Channel), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return 1;
  close(fd);
  // Nothing else the host had open is the worker's business, but for the
  // module's copy it passed down.
  if (const int keep = descriptor_of(contents); keep >= 3) {
    if (keep > 3) close_range(3, unsigned(keep - 1), 0);
    close_range(unsigned(keep + 1), ~0u, 0);
  } else {
    close_range(3, ~0u, 0);
  }
  if (getppid() == 1) return 1;
  Channel& channel = *static_cast<Channel*>(map);
  // File access is limited to the module's own file (Landlock takes no rule
  // for a memory file; the copy passed down stays readable).
  const std::string source = argv[1];
  ModuleDescription refused;
  std::vector<std::string> trial_findings;
  if (trial) {
    // No code of the module has run in this process yet: the trial forks it
    // (this process is single-threaded until the module is loaded), and the
    // child confines itself as this process does below.
    refused.problems = trial_in_child(argv[1], contents, limits, [&source] {
      bool landlock = false;
      return confine_worker(source, landlock);
    }, &trial_findings);
    if (!refused.problems.empty()) {
      tell_described(channel, refused);
      return 1;
    }
  }
  // Held to its limits before any code of the module runs here.
  bool landlock = false;
  if (std::string problem = confine_worker(source, landlock); !problem.empty()) {
    refused.problems = {problem};
    tell_described(channel, refused);
    return 1;
  }
  std::unique_ptr<ModuleFile> module = ModuleFile::open(argv[1], contents, refused.problems);
  if (!module) {
    tell_described(channel, refused);
    return 1;
  }
  ModuleDescription description = describe(*module);
  description.trial_findings = std::move(trial_findings);
  if (description.trial_findings.size() > MaxDescribedFindings) description.trial_findings.resize(MaxDescribedFindings);
  tell_described(channel, description);
  if (describe_only) return 0;
  Host host(std::make_unique<NoSystems>());
  // What a call said and sent, within what one response carries: the first
  // warnings, each cut to length, and the first key events, the rest counted.
  std::vector<std::string> warnings;
  host.on_warning = [&warnings](const std::string& w) {
    if (warnings.size() < MaxWarningsPerResponse) warnings.push_back(printable(w, MaxWarningBytes));
  };
  GaugeOutputs out;
  host.on_key_event = [&out](const KeyEvent& k) {
    if (out.key_events.size() < MaxKeyEventsPerResponse) out.key_events.push_back({k.id, k.value});
    else ++out.key_events_dropped;
  };
  GaugeInstance gauge(host, *module);

  std::string bytes;
  std::string last_areas, areas;
  uint64_t sent_version = UINT64_MAX;
  uint32_t seen = 0;
  for (;;) {
    uint32_t request = channel.request.load(std::memory_order_acquire);
    while (request == seen) {
      futex_wait(channel.request, seen, -1);
      request = channel.request.load(std::memory_order_acquire);
    }
    seen = request;
    CommandInput input;
    const Command command = Command(channel.command);
    if (command == Command::Exit) return 0;
    if (!read_input(std::string_view(channel.input, channel.input_size), input, host.state())) return 1;
    const uint64_t calls_before = gauge.mouse_function_call_count();
    host.forget_key_events();
    out.key_events.clear();
    out.key_events_dropped = 0;
    warnings.clear();
    switch (command) {
      case Command::Install: gauge.install(frame::HostParameter(input.parameter)); break;
      case Command::Update: gauge.update(); break;
      case Command::Generate: gauge.generate(frame::HostParameter(input.parameter)); break;
      case Command::Draw: gauge.draw(); break;
      case Command::UpdateAndDraw:
        gauge.update();
        gauge.draw();
        break;
      case Command::Kill: gauge.kill(); break;
      case Command::Press: gauge.press(input.x, input.y, input.now_s); break;
      case Command::Hold: gauge.hold(input.now_s); break;
      case Command::Release: gauge.release(); break;
      case Command::Exit: break;
    }
    out.installed = gauge.installed();
    out.display_included = gauge.display_version() != sent_version;
    if (out.display_included) out.display = gauge.display();
    else out.display.clear();
    sent_version = gauge.display_version();
    out.display_version = gauge.display_version();
    const auto& lookups = gauge.lookups();
    out.lookups.assign(lookups.begin(), lookups.begin() + std::ptrdiff_t(std::min(lookups.size(), MaxLookupsPerResponse)));
    // The calls this command made, the most recent of them (the log keeps only those).
    const auto& calls = gauge.mouse_function_calls();
    const size_t made = size_t(std::min<uint64_t>({gauge.mouse_function_call_count() - calls_before, calls.size(),
                                                   MaxMouseCallsPerResponse}));
    out.mouse_calls.assign(calls.end() - std::ptrdiff_t(made), calls.end());
    out.mouse_registered = gauge.mouse_registered();
    // The areas travel only when they changed.
    GaugeOutputs just_areas;
    just_areas.display_included = false;
    just_areas.mouse_areas = gauge.mouse().areas();
    areas.clear();
    write_outputs(areas, just_areas);
    out.mouse_areas_included = areas != last_areas;
    if (out.mouse_areas_included) {
      out.mouse_areas = gauge.mouse().areas();
      last_areas = areas;
    } else {
      out.mouse_areas.clear();
    }
    out.warnings = warnings;
    bytes.clear();
    write_outputs(bytes, out);
    if (bytes.size() > OutputCapacity) {
      channel.output_size = OutputTooLarge;
    } else {
      std::memcpy(channel.output, bytes.data(), bytes.size());
      channel.output_size = uint32_t(bytes.size());
    }
    channel.response.store(request, std::memory_order_release);
    futex_wake(channel.response);
  }
}
