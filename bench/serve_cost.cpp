// What serving the panel costs, in one run of the demo flight (from 90 s in,
// just after take-off): the bytes a second sent to one device at scale 1
// and at scale 2; the panel process's processor time with 0, 1, 4 and 16
// devices at scale 2 (1.00 = one core); the time from a tap sent to its
// picture back; and the panel's resident memory while devices join and
// leave, one every second or so.
//
//   serve_cost [--seconds S] [--soak S] [--panel PROGRAM]
//
// The devices are WebSocket clients of civetweb's own that acknowledge each
// picture as a browser does once it has drawn it.
#include <civetweb.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Measures the panel from outside: main starts it as a child process, learns its port from its
// output, then runs the measurements one after another against that same process. Device objects
// generate the load, and their callbacks count traffic on civetweb's threads while the main thread
// sleeps and reads the counters. Processor time and memory come from the child's entries in /proc.
// Rates are differences between two readings, so each measurement first lets the panel settle. The
// panel is stopped only at the end, and it gets this process's environment through environ.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Panel {
  pid_t pid = -1;
  int port = 0;
};

// Asks for port 0 and takes the real port from the panel's first line of output, read through a
// pipe. Returning therefore also means that the panel has got as far as printing its address.
Panel start_panel(const std::string& program) {
  Panel p;
  std::vector<std::string> args{program, "serve", "--port", "0", "--start-at", "90"};
  std::vector<char*> argv;
  // These pointers refer into args, which must not grow or change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, fds[1], 1);
  posix_spawn_file_actions_addclose(&files, fds[0]);
  if (posix_spawn(&p.pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "serve_cost: cannot start %s\n", program.c_str());
    std::exit(1);
  }
  // The parent's copy of the write end has to go, or the read below would never see end of file if
  // the panel exits without printing a line.
  close(fds[1]);
  std::string out;
  char b[256];
  while (out.find('\n') == std::string::npos) {
    const ssize_t n = read(fds[0], b, sizeof b);
    if (n <= 0) break;
    out.append(b, size_t(n));
  }
  close(fds[0]);
  const size_t at = out.find("127.0.0.1:");
  if (at == std::string::npos) {
    std::fprintf(stderr, "serve_cost: the panel printed no address\n");
    std::exit(1);
  }
  // 10 is the length of the text searched for, so atoi starts at the port's first digit and stops
  // after its last.
  p.port = std::atoi(out.c_str() + at + 10);
  return p;
}

double cpu_s(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
  // are counted from the last closing one.
  const size_t close_paren = s.rfind(')');
  if (close_paren == std::string::npos) return 0;
  std::vector<std::string> f;
  // Skips the parenthesis and the space, so f[0] is field 3 and field n is f[n - 3]: 14 is f[11].
  // At 100 ticks a second, 250 ticks give 2.5 s.
  size_t i = close_paren + 2;
  while (i < s.size()) {
    const size_t sp = s.find(' ', i);
    f.push_back(s.substr(i, sp - i));
    if (sp == std::string::npos) break;
    i = sp + 1;
  }
  // Fields 14 and 15 (utime, stime), counted from 1 with the state as field 3.
  return (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

// Gives 0 when the file can't be read or has no such line, as once the process is gone.
long resident_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// One device: receives pictures, acknowledges each.
struct Device {
  mg_connection* conn = nullptr;
  // bytes counts every message's payload, pictures only the messages recognised as pictures.
  std::atomic<uint64_t> bytes{0}, pictures{0};
  std::atomic<uint64_t> version{0};
  std::mutex m;
  Clock::time_point last_picture{};

  static int on_data(mg_connection* conn, int bits, char* data, size_t length, void* self) {
    auto* d = static_cast<Device*>(self);
    d->bytes += length;
    // The low four bits hold the opcode; the top bit marks a final fragment, so 0x82 gives 2,
    // binary. A picture needs at least five bytes: the letter and a four-byte version.
    if ((bits & 0x0F) == MG_WEBSOCKET_OPCODE_BINARY && length >= 5 && data[0] == 'P') {
      uint32_t v = 0;
      std::memcpy(&v, data + 1, 4);
      {
        std::lock_guard lock(d->m);
        d->last_picture = Clock::now();
      }
      // Set after the arrival time, so a thread that sees the new version finds a time at least as
      // recent as that picture.
      d->version = v;
      ++d->pictures;
      const std::string ack = "ack " + std::to_string(v);
      mg_websocket_client_write(conn, MG_WEBSOCKET_OPCODE_TEXT, ack.data(), ack.size());
    }
    return 1;
  }
  static void on_close(const mg_connection*, void*) {}

  // Hands civetweb this object's address for its callbacks, so a connected Device must stay where
  // it is; the vectors in main hold pointers for that reason.
  bool connect(int port, const std::string& path) {
    char error[256] = "";
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    conn = mg_connect_websocket_client("127.0.0.1", port, 0, error, sizeof error, path.c_str(), origin.c_str(), on_data, on_close, this);
    if (!conn) std::fprintf(stderr, "serve_cost: cannot connect a device: %s\n", error);
    return conn != nullptr;
  }
  void send(const std::string& text) { mg_websocket_client_write(conn, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size()); }
  ~Device() {
    // Runs before the members are destroyed, so the mutex and counters still exist while the
    // connection closes.
    if (conn) mg_close_connection(conn);
  }
};

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Divides by the time that really passed, since a sleep may overrun. 3 s of processor time over 10
// s gives 0.30; several busy threads can exceed 1.
double cpu_over(pid_t pid, double seconds) {
  const double c0 = cpu_s(pid);
  const auto t0 = Clock::now();
  sleep_s(seconds);
  return (cpu_s(pid) - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10, soak_s = 60;
  std::string program = "build/default/panel";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (a == "--soak" && i + 1 < argc) soak_s = std::atof(argv[++i]);
    else if (a == "--panel" && i + 1 < argc) program = argv[++i];
    else if (a == "--help" || a == "-h") {
      std::printf("serve_cost [--seconds S (default 10)] [--soak S (default 60)] [--panel PROGRAM (default build/default/panel)]\n");
      return 0;
    } else {
      std::fprintf(stderr, "serve_cost: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "serve_cost: %s: no such program (build first, or give --panel)\n", program.c_str());
    return 2;
  }
  // A write to a closed connection now returns an error instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  mg_init_library(0);
  const Panel panel = start_panel(program);
  sleep_s(2);  // settled

  std::printf("serving the demo flight from 90 s, %g s a measurement\n", seconds);
  for (double scale : {1.0, 2.0}) {
    Device d;
    if (!d.connect(panel.port, "/stream?scale=" + std::to_string(scale))) return 1;
    sleep_s(2);  // past the first whole picture
    const uint64_t b0 = d.bytes, p0 = d.pictures;
    const auto t0 = Clock::now();
    sleep_s(seconds);
    const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("one device at scale %g: %.1f KB/s, %.1f pictures/s\n", scale, (d.bytes - b0) / dt / 1000, (d.pictures - p0) / dt);
  }
  // The last device was closed at the end of its loop pass; this lets the panel settle before the
  // baseline.
  sleep_s(1);
  const double base = cpu_over(panel.pid, seconds);
  std::printf("panel processor time, no device: %.3f\n", base);
  for (int n : {1, 4, 16}) {
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < n; ++i) {
      devices.push_back(std::make_unique<Device>());
      if (!devices.back()->connect(panel.port, "/stream?scale=2")) return 1;
    }
    sleep_s(2);
    const double c = cpu_over(panel.pid, seconds);
    std::printf("panel processor time, %2d devices at scale 2: %.3f (%+.3f)\n", n, c, c - base);
  }

  // Taps on the landing lights' switch, alone on a device: the time from the
  // tap sent to its picture received.
  {
    Device d;
    if (!d.connect(panel.port, "/stream?gauges=landing_lights&scale=1")) return 1;
    sleep_s(1);
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
      // Any version other than this one ends the wait. Polling doesn't blur the result, because
      // the callback records the arrival time; a tap unanswered after two seconds is left out.
      const uint64_t before = d.version;
      const auto t0 = Clock::now();
      d.send("down 10 10");
      d.send("up");
      while (d.version == before && Clock::now() - t0 < std::chrono::seconds(2)) std::this_thread::sleep_for(std::chrono::microseconds(200));
      Clock::time_point arrived;
      {
        std::lock_guard lock(d.m);
        arrived = d.last_picture;
      }
      if (d.version != before) ms.push_back(std::chrono::duration<double, std::milli>(arrived - t0).count());
      sleep_s(0.3);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) std::printf("tap to picture: no picture came\n");
    else std::printf("tap to picture (%zu taps): median %.1f ms, slowest %.1f ms\n", ms.size(), ms[ms.size() / 2], ms.back());
  }

  // Devices joining and leaving.
  {
    const long rss0 = resident_kb(panel.pid);
    const auto t0 = Clock::now();
    std::vector<std::unique_ptr<Device>> devices;
    int joined = 0;
    long peak = rss0;
    while (std::chrono::duration<double>(Clock::now() - t0).count() < soak_s) {
      devices.push_back(std::make_unique<Device>());
      // Cycles through 1, 1.25, 1.5 and 1.75. A failed connection doesn't advance joined, so its
      // scale is tried again.
      const double scale = 1 + (joined % 4) * 0.25;
      if (devices.back()->connect(panel.port, "/stream?scale=" + std::to_string(scale))) ++joined;
      // The fifth device joins before the oldest leaves, so four remain between rounds.
      if (devices.size() > 4) devices.erase(devices.begin());
      sleep_s(1);
      peak = std::max(peak, resident_kb(panel.pid));
      if (joined % 20 == 0) std::printf("  after %d devices joined: resident %ld KB\n", joined, resident_kb(panel.pid));
    }
    devices.clear();
    sleep_s(2);
    std::printf("%.0f s of devices joining and leaving (%d joined, at most 5 at once): resident %ld KB before, %ld KB after, %ld KB at most\n",
                soak_s, joined, rss0, resident_kb(panel.pid), peak);
  }
  kill(panel.pid, SIGTERM);
  waitpid(panel.pid, nullptr, 0);
  return 0;
}
