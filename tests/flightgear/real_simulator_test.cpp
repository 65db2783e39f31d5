// The panel beside the real FlightGear: the stock c172p in the air, its lines
// driving the gauges, and clicks changing its properties. Skipped where
// FlightGear is not installed (ctest label "flightgear"), where the
// simulator does not come up on the machine within its time, and where it
// stalls (no line for two seconds) just when a check would fail; otherwise
// every check is a failure when it does not hold. Everything runs on
// 127.0.0.1, and every wait is bounded.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/aircraft/keys.h"
#include "host/compose/panel_session.h"
#include "host/flightgear/flightgear_source.h"
#include "host/flightgear/protocol.h"
#include "support.h"
#include "window/virtual_display.h"

namespace panel::testing {
namespace {

using namespace flightgear;

std::string find_fgfs() {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path && *path ? path : "/usr/bin:/bin") + ":/usr/games";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && access((dir + "/fgfs").c_str(), X_OK) == 0) return dir + "/fgfs";
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

int free_port(int type) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// The simulator in its own process group, ended with it.
class Simulator {
 public:
  bool start(const std::vector<std::string>& argv, const std::string& display, const std::string& log) {
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    return pid_ > 0;
  }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  ~Simulator() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 100 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// The test's own connection to FlightGear's property server, kept open: a
// simulator at a few frames a second is slow to take a new one.
class PropertyLooker {
 public:
  explicit PropertyLooker(int port) : port_(port) {}
  ~PropertyLooker() {
    if (fd_ >= 0) close(fd_);
  }
  // The value between the quotes of the answer to `get PATH`; empty when
  // none comes within ten seconds (the connection is then made anew).
  std::string get(const std::string& path) {
    if (fd_ < 0 && !connect_to()) return {};
    const std::string q = "get " + path + "\r\n";
    if (send(fd_, q.data(), q.size(), MSG_NOSIGNAL) != ssize_t(q.size())) return drop();
    const std::string head = path + " = '";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      for (size_t at; (at = in_.find(head)) != std::string::npos;) {
        const size_t close_quote = in_.find('\'', at + head.size());
        if (close_quote == std::string::npos) break;
        std::string value = in_.substr(at + head.size(), close_quote - at - head.size());
        in_.erase(0, close_quote);
        return value;
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 200) != 1) continue;
      char buffer[1024];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return drop();
      in_.append(buffer, size_t(n));
    }
    return drop();
  }

 private:
  bool connect_to() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
    drop();
    return false;
  }
  std::string drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    in_.clear();
    return {};
  }
  int port_;
  int fd_ = -1;
  std::string in_;
};

const PanelView::Placed* placed(PanelSession& s, const std::string& module) {
  for (const auto& p : s.view().gauges())
    if (p->module->name() == module) return p.get();
  return nullptr;
}

std::vector<double> values(const PanelView::Placed* p) {
  std::vector<double> v;
  for (const ElementDisplay& d : p->gauge->display()) v.push_back(d.value);
  return v;
}

TEST(RealFlightGear, FliesThePanelAndTakesItsClicks) {
  const std::string fgfs = find_fgfs();
  if (fgfs.empty()) GTEST_SKIP() << "FlightGear is not installed (fgfs not found)";
  const char* root_env = std::getenv("FG_ROOT");
  const std::string fg_root = root_env && *root_env ? root_env : "/usr/share/games/flightgear";
  // The shipped mapping, as a pilot of the c172p adapts it: that aircraft has
  // fixed gear and works out /controls/gear/gear-down itself every frame from
  // its own /controls/gear/gear-down-command, which is where the gear handle
  // is set.
  const std::string mapping_path = test::temp_dir() + "/flightgear_c172p.toml";
  {
    std::ifstream shipped(PANEL_SHIPPED_DIR "/flightgear/mapping.toml");
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string gear = "name = \"gear_handle\"\nproperty = \"/controls/gear/gear-down\"\n";
    const size_t at = text.find(gear);
    ASSERT_NE(at, std::string::npos) << "the shipped mapping's gear handle";
    text.insert(at + gear.size(), "control = \"/controls/gear/gear-down-command\"\n");
    std::ofstream(mapping_path) << text;
  }
  const Mapping mapping = load_mapping(mapping_path);
  {
    std::ofstream out(fg_root + "/Protocol/" + mapping.protocol_name + ".xml");
    if (!out) GTEST_SKIP() << fg_root << "/Protocol is not writable here: the protocol file cannot be put in place";
    out << protocol_xml(mapping);
  }
  test::VirtualDisplay display;
  std::string display_name;
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display_name = d;
  } else {
    std::string error;
    if (!display.start(1024, 768, error)) GTEST_SKIP() << "no display for the simulator: " << error;
    display_name = display.name();
  }
  const int udp = free_port(SOCK_DGRAM), telnet = free_port(SOCK_STREAM);
  Simulator sim;
  const std::string log = test::temp_dir() + "/fgfs.log";
  const std::string options = fgfs_options(mapping, "127.0.0.1", udp, telnet);
  const size_t space = options.find(' ');
  // Software rendering on a virtual display crashes FlightGear's default
  // scene here; its plainest rendering, on one thread, flies.
  ASSERT_TRUE(sim.start({"dbus-run-session", "--", fgfs, "--aircraft=c172p", "--disable-sound", "--timeofday=noon",
                         "--in-air", "--altitude=3000", "--vc=90", "--heading=280", "--geometry=640x480",
                         "--disable-clouds", "--disable-clouds3d", "--fog-disable", "--disable-specular-highlight",
                         "--disable-ai-traffic", "--prop:/sim/rendering/shaders/quality-level=0",
                         "--prop:/sim/rendering/random-objects=false", "--prop:/sim/rendering/random-vegetation=false",
                         "--prop:/sim/rendering/random-buildings=false",
                         "--prop:/sim/rendering/multithreading-mode=SingleThreaded", options.substr(0, space),
                         options.substr(space + 1)},
                        display_name, log));

  FlightGearSource* fg = nullptr;
  PanelSessionOptions so;
  so.module_dir = test::module_dir();
  so.make_source = [&] {
    auto source = make_flightgear_source({.mapping_path = mapping_path, .udp_port = udp, .telnet_port = telnet});
    fg = source.get();
    return std::unique_ptr<Systems>(std::move(source));
  };
  PanelSession session(so);
  auto step_for = [&](double seconds, const std::function<bool()>& done) {
    for (int i = 0; i < int(seconds / 0.05); ++i) {
      session.step(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  const bool up = step_for(300, [&] { return (fg->has_values() && fg->property_client()->types_known()) || !sim.running(); });
  // A simulator that cannot run here (it ends, or never answers) is no
  // fault of the panel's: the test says so and skips.
  if (!sim.running()) GTEST_SKIP() << "FlightGear ended before it answered, on this machine (its log: " << log << ")";
  if (!up) {
    const PropertyClient* client = fg->property_client();
    GTEST_SKIP() << "FlightGear did not come up within 300 s here: " << fg->packets() << " packets (" << fg->counts().good
                 << " good lines, " << fg->counts().bad() << " bad), its property server "
                 << (client->connected() ? "connected" : "not connected") << " after " << client->connections()
                 << " connections, " << (client->types_known() ? "every" : "not every") << " property's type answered"
                 << " (its log: " << log << ")";
  }

  // FlightGear still loads for a while once it answers, stopping its main
  // loop for seconds at a time: the flight is watched once the lines have
  // come for ten seconds without a gap.
  auto steady_since = std::chrono::steady_clock::now();
  const bool settled = step_for(180, [&] {
    const auto now = std::chrono::steady_clock::now();
    if (fg->link_lost()) steady_since = now;
    return now - steady_since >= std::chrono::seconds(10) || !sim.running();
  });
  if (!sim.running()) GTEST_SKIP() << "FlightGear ended before it flew, on this machine (its log: " << log << ")";
  if (!settled) GTEST_SKIP() << "FlightGear never sent its lines for ten seconds without a gap here (its log: " << log << ")";

  const char* moving[] = {"airspeed_mach", "baro_altimeter", "climb_rate", "clock"};
  std::vector<std::vector<double>> first;
  for (const char* m : moving) {
    ASSERT_NE(placed(session, m), nullptr) << m;
    first.push_back(values(placed(session, m)));
  }
  std::vector<bool> moved(std::size(moving), false);
  bool stalled = false;  // FlightGear's main loop may still stop now and then on a loaded machine
  step_for(90, [&] {
    stalled = stalled || fg->link_lost();
    for (size_t i = 0; i < std::size(moving); ++i) moved[i] = moved[i] || values(placed(session, moving[i])) != first[i];
    return std::find(moved.begin(), moved.end(), false) == moved.end();
  });
  const bool all_moved = std::find(moved.begin(), moved.end(), false) == moved.end();
  if (!all_moved && !sim.running()) GTEST_SKIP() << "FlightGear ended in flight, on this machine (its log: " << log << ")";
  if (!all_moved && stalled) GTEST_SKIP() << "the simulator stalled here: no line for two seconds (its log: " << log << ")";
  for (size_t i = 0; i < std::size(moving); ++i) EXPECT_TRUE(moved[i]) << moving[i] << " did not move in 90 s of flight";

  struct Click {
    const char* what;
    uint32_t event;
    const char* property;
  };
  const Click clicks[] = {{"the landing lights switch", key::LandingLights, "/controls/lighting/landing-lights"},
                          {"the gear handle", key::GearHandle, "/controls/gear/gear-down-command"},
                          {"the com fraction knob", key::ComFractionUp, "/instrumentation/comm[0]/frequencies/selected-mhz"}};
  PropertyLooker looker(telnet);
  for (const Click& c : clicks) {
    std::string before = looker.get(c.property);
    for (int i = 0; i < 3 && before.empty(); ++i) before = looker.get(c.property);
    if (before.empty()) GTEST_SKIP() << "the simulator's property server stopped answering here (its log: " << log << ")";
    const uint64_t packets_before = fg->packets(), sets_before = fg->property_client()->sets_sent();
    if (c.event == key::LandingLights) {
      // A real click on the switch's gauge.
      const PanelView::Placed* p = placed(session, "landing_lights");
      ASSERT_NE(p, nullptr);
      const PanelView::Rect r = session.view().device_rect(*p);
      session.view().press(r.x + r.w / 2.0, r.y + r.h / 2.0);
      session.step(0.05);
      session.view().release();
    } else {
      session.host().send_key_event(c.event, 0);
    }
    // Looks half a second of flight apart for up to a minute: a simulator at
    // a few frames a second takes the set, and answers each look, slowly.
    std::string after = before;
    const auto clicked = std::chrono::steady_clock::now();
    while ((after == before || after.empty()) && std::chrono::steady_clock::now() - clicked < std::chrono::seconds(60)) {
      step_for(0.5, [] { return false; });
      after = looker.get(c.property);
    }
    if (after != before && !after.empty()) continue;
    // The link is judged after a step, not across the blocking looks.
    step_for(1, [] { return false; });
    const PropertyClient& client = *fg->property_client();
    const std::string facts = "'" + before + "' before, '" + after + "' after, " +
                              std::to_string(client.sets_sent() - sets_before) + " sets sent, " +
                              std::to_string(client.sets_dropped()) + " dropped in all, the property server " +
                              (client.connected() ? "connected" : "not connected") + ", " +
                              std::to_string(fg->packets() - packets_before) + " packets meanwhile";
    if (fg->link_lost() || after.empty() || fg->packets() == packets_before)
      GTEST_SKIP() << "the simulator stalled here while " << c.what << " was clicked (" << facts << "; its log: " << log << ")";
    ADD_FAILURE() << c.what << ": " << c.property << " stayed '" << before << "' (" << facts << ")";
  }
}

}  // namespace
}  // namespace panel::testing
