/*
 * Speaks plain HTTP over loopback sockets to a chromedriver process that it starts itself, and
 * drives browser windows through it. Each browser command becomes a JSON request under its
 * session's path, goes through the driver's call and then through one HTTP exchange on a new
 * connection. Failures on the way surface as exceptions. A browser holds a reference to its
 * driver, so the driver must outlive it.
 */
#include "webdriver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support.h"

extern char** environ;

namespace panel::test {

namespace {

int connect_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  // Each recv waits at most 60 seconds; after that it fails and the reader stops instead of
  // hanging the test.
  timeval tv{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it chose. The socket
// is closed before the number is used, so another process can take the port in between; the
// WebDriver constructor copes by trying again with a new one.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

// Takes the first path that this user may execute, or gives an empty string when there is none.
std::string first_existing(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (access(p, X_OK) == 0) return p;
  return "";
}

}  // namespace

HttpReply http_request(int port, const std::string& method, const std::string& target, const std::string& body,
                       const std::string& extra_headers, const std::string& host) {
  const int fd = connect_loopback(port);
  if (fd < 0) throw WebDriverError("cannot connect to port " + std::to_string(port));
  // Unless the caller brings its own Connection header, as a WebSocket upgrade must, the server is
  // asked to close after the reply. Extra headers are pasted in as they are, so each must end with
  // its own line break.
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) +
                        "\r\n" + (extra_headers.find("Connection:") == std::string::npos ? "Connection: close\r\n" : "") + extra_headers;
  // A POST states its length even when the body is empty, so the server does not wait for more.
  if (!body.empty() || method == "POST") request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  for (size_t sent = 0; sent < request.size();) {
    // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a SIGPIPE that would end the test program.
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  std::string reply;
  char buffer[65536];
  while (true) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, size_t(n));
    // A reply with a length ends there, whether or not the server closes.
    const size_t head_end = reply.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::string head = reply.substr(0, head_end);
      // Header names ignore case, so the search runs on a lower-cased copy; the caller still gets
      // the headers as they were sent.
      for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (head.rfind("http/1.1 101", 0) == 0) break;  // a WebSocket stays open: its headers are the reply
      const size_t cl = head.find("content-length:");
      // The 15 skips content-length: itself. With the headers ending at 100 and a length of 20,
      // the reply is complete at 124 bytes, 4 of them the blank line's separator.
      if (cl != std::string::npos && reply.size() >= head_end + 4 + std::stoul(head.substr(cl + 15))) break;
    }
  }
  close(fd);
  HttpReply r;
  const size_t head_end = reply.find("\r\n\r\n");
  // Twelve bytes are the least that hold a status: in HTTP/1.1 200 the code starts at position 9
  // and has three digits.
  if (reply.size() < 12 || head_end == std::string::npos) throw WebDriverError("no HTTP reply from port " + std::to_string(port));
  r.status = std::atoi(reply.c_str() + 9);
  r.headers = reply.substr(0, head_end);
  r.body = reply.substr(head_end + 4);
  return r;
}

std::string chromium_binary() { return first_existing({"/usr/bin/chromium", "/usr/bin/chromium-browser"}); }
std::string chromedriver_binary() { return first_existing({"/usr/bin/chromedriver"}); }

WebDriver::WebDriver() {
  const std::string driver = chromedriver_binary();
  // Each attempt takes a new port, and pid_ is set only once chromedriver answers, which also ends
  // the loop.
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = free_port();
    const std::string port_arg = "--port=" + std::to_string(port_);
    std::vector<std::string> args{driver, port_arg, "--silent"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that its browsers go with it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own process id the group's id, which is what lets kill with a
    // negative id reach the whole group.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, driver.c_str(), &files, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (pid < 0) continue;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < until) {
      try {
        // Until chromedriver listens, the connection is refused and http_request throws; that only
        // means asking again.
        ready = http_request(port_, "GET", "/status").status == 200;
      } catch (const WebDriverError&) {
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // the port was taken meanwhile: another try
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ready) pid_ = pid;
    else {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  if (pid_ < 0) throw WebDriverError("chromedriver did not start");
}

// The signals go to the whole group, browsers included, while waitpid reaps chromedriver alone. It
// gets 100 checks 20 ms apart, about 2 seconds, before SIGKILL.
WebDriver::~WebDriver() {
  kill(-pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// A POST without a body sends an empty JSON object, because the WebDriver protocol expects one.
// Parsing is told not to throw, so a reply that is not JSON ends in the same WebDriverError as a
// status other than 200, with at most 400 characters of the body. Results come wrapped in value,
// which is taken off here.
nlohmann::json WebDriver::call(const std::string& method, const std::string& path, const nlohmann::json& body) {
  const HttpReply r = http_request(port_, method, path, body.is_null() ? (method == "POST" ? "{}" : "") : body.dump());
  nlohmann::json reply = nlohmann::json::parse(r.body, nullptr, false);
  if (r.status != 200 || reply.is_discarded())
    throw WebDriverError(method + " " + path + ": " + std::to_string(r.status) + " " + r.body.substr(0, 400));
  return reply["value"];
}

Browser::Browser(WebDriver& driver, int width, int height, double device_pixel_ratio) : driver_(driver) {
  profile_ = temp_dir();
  nlohmann::json args = nlohmann::json::array({"--headless=new", "--disable-gpu", "--no-first-run", "--disable-extensions",
                                               "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                               "--force-device-scale-factor=" + std::to_string(device_pixel_ratio),
                                               "--user-data-dir=" + profile_, "--disable-dev-shm-usage"});
  // As root, chromium runs only without its sandbox.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  const nlohmann::json caps = {
      {"capabilities", {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", {{"binary", chromium_binary()}, {"args", args}}}}}}}};
  session_ = driver_.call("POST", "/session", caps)["sessionId"].get<std::string>();
}

// An exception must not leave a destructor, so a failed close is dropped. The profile is removed
// after the session has ended, since chromium uses the directory until then.
Browser::~Browser() {
  try {
    close();
  } catch (const std::exception&) {
  }
  std::error_code ec;
  std::filesystem::remove_all(profile_, ec);
}

// The id is cleared before the request, so a second close does nothing, and a DELETE that fails is
// not repeated by the destructor.
void Browser::close() {
  if (session_.empty()) return;
  const std::string s = session_;
  session_.clear();
  driver_.call("DELETE", "/session/" + s);
}

void Browser::open(const std::string& url) { driver_.call("POST", "/session/" + session_ + "/url", {{"url", url}}); }

// The script is a function body: it needs a return to give a value, and finds the entries of args
// in arguments.
nlohmann::json Browser::run(const std::string& script, const nlohmann::json& args) {
  return driver_.call("POST", "/session/" + session_ + "/execute/sync", {{"script", script}, {"args", args}});
}

// Only a JSON true counts; a 1 or a non-empty string does not. The time is checked between runs,
// so a slow script can pass the limit, and a timeout of 0 never runs it.
bool Browser::wait_for(const std::string& script, double timeout_s) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < until) {
    if (run(script) == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

namespace {
// The id is the same in every request, and the driver remembers an input source between requests.
// That is how a later pointer_up releases what pointer_down pressed; both must name the same
// pointer type.
nlohmann::json pointer_actions(const char* type, nlohmann::json steps) {
  return {{"actions", nlohmann::json::array({{{"type", "pointer"}, {"id", "finger"}, {"parameters", {{"pointerType", type}}},
                                               {"actions", std::move(steps)}}})}};
}
}  // namespace

// The whole gesture is one request, so the driver does the timing: a hold of 0.25 s becomes a
// pause of 250 ms. Coordinates lose their fraction, 12.7 becoming 12.
void Browser::press(double x, double y, double hold_s, const char* type) {
  driver_.call("POST", "/session/" + session_ + "/actions",
               pointer_actions(type, nlohmann::json::array({{{"type", "pointerMove"}, {"x", int(x)}, {"y", int(y)}, {"origin", "viewport"}},
                                                            {{"type", "pointerDown"}, {"button", 0}},
                                                            {{"type", "pause"}, {"duration", int(hold_s * 1000)}},
                                                            {{"type", "pointerUp"}, {"button", 0}}})));
}

// Leaves the pointer pressed, so that a test can look at the page before it calls pointer_up.
void Browser::pointer_down(double x, double y, const char* type) {
  driver_.call("POST", "/session/" + session_ + "/actions",
               pointer_actions(type, nlohmann::json::array({{{"type", "pointerMove"}, {"x", int(x)}, {"y", int(y)}, {"origin", "viewport"}},
                                                            {{"type", "pointerDown"}, {"button", 0}}})));
}

// There is no move first, so the release happens wherever the pointer last was.
void Browser::pointer_up(const char* type) {
  driver_.call("POST", "/session/" + session_ + "/actions",
               pointer_actions(type, nlohmann::json::array({{{"type", "pointerUp"}, {"button", 0}}})));
}

}  // namespace panel::test
