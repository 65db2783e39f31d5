// The panel beside the real FlightGear: the stock c172p in the air with its
// profile, its lines driving the gauges; then, with the simulator frozen,
// every mapped token `panel probe --flightgear` reports compared with
// FlightGear's own property through the property server; then the clicks of
// a dozen controls compared with what they must set there. Skipped where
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

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/aircraft/key_events.h"
#include "host/aircraft/keys.h"
#include "host/aircraft/registry.h"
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
  // Sets the property; the answer is its value as FlightGear took it.
  std::string set(const std::string& path, const std::string& value) { return ask("set " + path + " " + value, path); }
  // The value between the quotes of the answer to `get PATH`; empty when
  // none comes within ten seconds (the connection is then made anew) and
  // for a property FlightGear does not have.
  std::string get(const std::string& path) { return ask("get " + path, path); }

 private:
  std::string ask(const std::string& command, const std::string& path) {
    if (fd_ < 0 && !connect_to()) return {};
    const std::string q = command + "\r\n";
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

// The plainest FlightGear that still flies under software rendering: a
// small window, no terrain, models or aircraft drawn, a frame-rate cap
// (scripts/fly-flightgear starts it the same way).
std::vector<std::string> plain_fgfs(const std::string& fgfs, const std::string& link_options) {
  std::vector<std::string> argv = {"dbus-run-session", "--", fgfs, "--aircraft=c172p", "--disable-sound", "--timeofday=noon",
                                   "--in-air", "--altitude=3000", "--vc=90", "--heading=280", "--geometry=400x300",
                                   "--disable-clouds", "--disable-clouds3d", "--fog-fastest", "--disable-specular-highlight",
                                   "--disable-ai-traffic", "--disable-terrasync",
                                   "--prop:/sim/rendering/shaders/quality-level=0",
                                   "--prop:/sim/rendering/random-objects=false", "--prop:/sim/rendering/random-vegetation=false",
                                   "--prop:/sim/rendering/random-buildings=false",
                                   "--prop:/sim/rendering/multithreading-mode=SingleThreaded",
                                   "--prop:/sim/rendering/draw-mask/terrain=false", "--prop:/sim/rendering/draw-mask/models=false",
                                   "--prop:/sim/rendering/draw-mask/aircraft=false", "--prop:/sim/frame-rate-throttle-hz=30"};
  const size_t space = link_options.find(' ');
  argv.push_back(link_options.substr(0, space));
  argv.push_back(link_options.substr(space + 1));
  return argv;
}

// A token's value and FlightGear's property agree: BCD digits exactly, the
// clock within the few seconds a look takes, numbers to the six digits the
// protocol prints.
bool agrees(const TokenMapping& m, double panel, double fg_token) {
  if (m.integer) return panel == fg_token;
  switch (m.conversion) {
    case Conversion::HourOfDay: return std::abs(panel - fg_token) <= 5.0 / 3600 || std::abs(panel - fg_token) >= 24 - 5.0 / 3600;
    case Conversion::MinuteOfHour: return std::abs(panel - fg_token) <= 5.0 / 60 || std::abs(panel - fg_token) >= 60 - 5.0 / 60;
    case Conversion::SecondOfMinute: return std::abs(panel - fg_token) <= 5 || std::abs(panel - fg_token) >= 55;
    default: break;
  }
  const double scale = std::max(1.0, std::abs(m.scale));
  return std::abs(panel - fg_token) <= 2e-6 * scale * std::max(1.0, std::abs(fg_token) / scale) + 1e-9;
}

TEST(RealFlightGear, FliesThePanelAgreesWithEveryPropertyAndTakesItsClicks) {
  const auto test_start = std::chrono::steady_clock::now();
  const std::string fgfs = find_fgfs();
  if (fgfs.empty()) GTEST_SKIP() << "FlightGear is not installed (fgfs not found)";
  const char* root_env = std::getenv("FG_ROOT");
  const std::string fg_root = root_env && *root_env ? root_env : "/usr/share/games/flightgear";
  const std::string mapping_path = PANEL_SHIPPED_DIR "/flightgear/mapping.toml";
  const Mapping mapping = load_mapping(mapping_path, "c172p");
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
    if (!display.start(640, 480, error)) GTEST_SKIP() << "no display for the simulator: " << error;
    display_name = display.name();
  }
  const int udp = free_port(SOCK_DGRAM), telnet = free_port(SOCK_STREAM);
  Simulator sim;
  const std::string log = test::temp_dir() + "/fgfs.log";
  ASSERT_TRUE(sim.start(plain_fgfs(fgfs, fgfs_options(mapping, "127.0.0.1", udp, telnet)), display_name, log));

  FlightGearSource* fg = nullptr;
  PanelSessionOptions so;
  so.module_dir = test::module_dir();
  so.make_source = [&] {
    auto source = make_flightgear_source(
        {.mapping_path = mapping_path, .aircraft = "c172p", .udp_port = udp, .telnet_port = telnet});
    fg = source.get();
    return std::unique_ptr<Systems>(std::move(source));
  };
  auto session = std::make_unique<PanelSession>(so);
  auto step_for = [&](double seconds, const std::function<bool()>& done) {
    for (int i = 0; i < int(seconds / 0.05); ++i) {
      session->step(0.05);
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
  EXPECT_EQ(fg->counts().other_mapping, 0u) << "FlightGear's lines carry another signature";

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

  // The lines' rate over ten seconds of flight.
  const uint64_t packets_at = fg->packets();
  step_for(10, [] { return false; });
  const double packets_per_s = double(fg->packets() - packets_at) / 10;
  std::printf("FlightGear sent %.1f lines a second\n", packets_per_s);
  RecordProperty("packets_per_second", std::to_string(packets_per_s));

  const char* moving[] = {"airspeed_mach", "baro_altimeter", "climb_rate", "clock", "rpm_left"};
  std::vector<std::vector<double>> first;
  for (const char* m : moving) {
    ASSERT_NE(placed(*session, m), nullptr) << m;
    first.push_back(values(placed(*session, m)));
  }
  std::vector<bool> moved(std::size(moving), false);
  bool stalled = false;  // FlightGear's main loop may still stop now and then on a loaded machine
  step_for(90, [&] {
    stalled = stalled || fg->link_lost();
    for (size_t i = 0; i < std::size(moving); ++i) moved[i] = moved[i] || values(placed(*session, moving[i])) != first[i];
    return std::find(moved.begin(), moved.end(), false) == moved.end();
  });
  const bool all_moved = std::find(moved.begin(), moved.end(), false) == moved.end();
  if (!all_moved && !sim.running()) GTEST_SKIP() << "FlightGear ended in flight, on this machine (its log: " << log << ")";
  if (!all_moved && stalled) GTEST_SKIP() << "the simulator stalled here: no line for two seconds (its log: " << log << ")";
  for (size_t i = 0; i < std::size(moving); ++i) EXPECT_TRUE(moved[i]) << moving[i] << " did not move in 90 s of flight";

  // Frozen, every token the live probe reports from a property agrees with
  // that property as the property server gives it.
  // The flight model stops with the master freeze, the clock with its own.
  PropertyLooker looker(telnet);
  std::string frozen = looker.set("/sim/freeze/master", "true");
  for (int i = 0; i < 3 && frozen.empty(); ++i) frozen = looker.set("/sim/freeze/master", "true");
  if (frozen.empty() || looker.set("/sim/freeze/clock", "true").empty())
    GTEST_SKIP() << "the simulator's property server stopped answering here (its log: " << log << ")";
  step_for(2, [] { return false; });
  session.reset();  // the probe listens on the same port
  auto probe = test::run_panel({"probe", "--flightgear", std::to_string(udp), "--flightgear-telnet-port", std::to_string(telnet),
                                "--flightgear-mapping", mapping_path, "--flightgear-aircraft", "c172p", "--flightgear-wait",
                                "60"});
  if (probe.status == 1 && !sim.running()) GTEST_SKIP() << "FlightGear ended while frozen (its log: " << log << ")";
  ASSERT_EQ(probe.status, 0) << probe.err;
  const nlohmann::json report = nlohmann::json::parse(probe.out.substr(0, probe.out.find('\n')));
  ASSERT_EQ(report["gauges"].size(), 31u);
  int compared = 0;
  std::string lacking;
  for (const auto& t : report["tokens"]) {
    const TokenMapping* m = mapping.find(t["token"].get<uint32_t>());
    if (!m) continue;
    const std::string origin = t["origin"];
    if (origin != m->property) {  // the flown aircraft lacks it: the simulated aircraft's
      lacking += " " + m->name;
      continue;
    }
    const std::string property = looker.get(m->property);
    const auto fg_token = to_token(*m, property);
    if (!fg_token) {
      ADD_FAILURE() << m->name << ": FlightGear's " << m->property << " reads '" << property << "', the panel "
                    << t["value"] << " from " << origin;
      continue;
    }
    EXPECT_TRUE(agrees(*m, t["value"].get<double>(), *fg_token))
        << m->name << ": the panel shows " << t["value"] << ", FlightGear's " << m->property << " '" << property << "' makes "
        << *fg_token;
    ++compared;
  }
  std::printf("%d tokens agree with FlightGear's properties; the c172p lacks:%s\n", compared, lacking.c_str());
  EXPECT_GE(compared, 40);
  looker.set("/sim/freeze/clock", "false");
  looker.set("/sim/freeze/master", "false");

  // Each control clicked sets its property to what the panel's own answer
  // holds, through the profile's control where there is one.
  session = std::make_unique<PanelSession>(so);
  ASSERT_TRUE(step_for(60, [&] { return fg->has_values() && !fg->link_lost(); })) << "no line after the freeze";
  struct Click {
    const char* what;
    const char* event;  // the key event's name
    const char* token;  // the token its answer sets back
  };
  const Click clicks[] = {
      {"the landing lights switch", "landing_lights", "landing_lights_switch"},
      {"the gear handle", "gear_handle", "gear_handle"},
      {"the pitot heat switch", "pitot_heat", "pitot_heat_switch"},
      {"the com fraction knob", "com_fraction_up", "com_frequency"},
      {"the nav 1 whole knob", "nav1_whole_up", "nav1_frequency"},
      {"the transponder's first digit", "transponder_digit1_up", "transponder_code"},
      {"the ADF's units digit", "ndb_digit3_up", "ndb_frequency"},
      {"the barometric setting", "baro_up", "baro_setting"},
      {"the heading bug", "ap_heading_bug_right", "ap_heading_bug"},
      {"the selected altitude", "ap_altitude_up", "ap_selected_altitude"},
      {"the alternator switch", "generator_left", "generator_left_switch"},
      {"the selected vertical speed", "ap_vertical_speed_up", "ap_selected_vertical_speed"},
  };
  int clicked_right = 0;
  for (const Click& c : clicks) {
    const KeyEventInfo* event = find_key_event(c.event);
    const VariableInfo* variable = find_variable(std::string_view(c.token));
    ASSERT_TRUE(event && variable) << c.what;
    const TokenMapping* m = mapping.find(variable->token);
    ASSERT_NE(m, nullptr) << c.what;
    const uint64_t packets_before = fg->packets(), sets_before = fg->property_client()->sets_sent();
    std::optional<std::string> expected_text;
    if (event->id == key::LandingLights) {
      // A real click on the switch's gauge: it turns the switch over.
      const std::string before = looker.get(m->set_path());
      const PanelView::Placed* p = placed(*session, "landing_lights");
      ASSERT_NE(p, nullptr);
      const PanelView::Rect r = session->view().device_rect(*p);
      session->view().press(r.x + r.w / 2.0, r.y + r.h / 2.0);
      session->step(0.05);
      session->view().release();
      expected_text = before == "true" ? "false" : "true";
    } else {
      // What the panel's answer holds at once: FlightGear's next line puts
      // the old value back until the set has been taken.
      session->host().send_key_event(event->id, 0);
      const auto& v = session->host().state().variables;
      expected_text = to_property(*m, m->integer ? double(v.raw(m->token)) : v.number(m->token));
    }
    ASSERT_TRUE(expected_text) << c.what;
    double expected = 0;
    if (!read_number(*expected_text, expected)) expected = 0;
    // Looks half a second of flight apart for up to a minute: a simulator at
    // a few frames a second takes the set, and answers each look, slowly.
    std::string after;
    double seen = 0;
    bool right = false;
    const auto at = std::chrono::steady_clock::now();
    while (!right && std::chrono::steady_clock::now() - at < std::chrono::seconds(60)) {
      step_for(0.5, [] { return false; });
      after = looker.get(m->set_path());
      right = read_number(after, seen) && std::abs(seen - expected) <= 1e-4 * std::max(1.0, std::abs(expected));
    }
    if (right) {
      ++clicked_right;
      continue;
    }
    step_for(1, [] { return false; });
    const PropertyClient& client = *fg->property_client();
    const std::string facts = "'" + after + "' there, '" + *expected_text + "' wanted, " +
                              std::to_string(client.sets_sent() - sets_before) + " sets sent, " +
                              std::to_string(client.sets_dropped()) + " dropped in all, the property server " +
                              (client.connected() ? "connected" : "not connected") + ", " +
                              std::to_string(fg->packets() - packets_before) + " packets meanwhile";
    if (fg->link_lost() || after.empty() || fg->packets() == packets_before)
      GTEST_SKIP() << "the simulator stalled here while " << c.what << " was clicked (" << facts << "; its log: " << log << ")";
    ADD_FAILURE() << c.what << ": " << m->set_path() << " (" << facts << ")";
  }
  EXPECT_GE(clicked_right, 10);
  std::printf("%d of %zu clicks set their property; the test took %.0f s\n", clicked_right, std::size(clicks),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - test_start).count());
}

}  // namespace
}  // namespace panel::testing
