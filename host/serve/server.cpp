/*
 * Serves the panel to browsers over civetweb: page files, a list of views, and a WebSocket at
 * /stream for pictures and input. Each request passes gate() first. A connecting device joins the
 * PictureStream for its view and scale, and a sender thread of its own writes to it. Input takes
 * the other way: on_data queues it, and apply_input, on the panel's thread, presses and releases
 * the panel. publish() draws on that thread too and then wakes the senders. The mutex m_ guards
 * the shared state and is released for drawing, network writes and joins.
 */
#include "server.h"

#include <arpa/inet.h>
#include <civetweb.h>
#include <ifaddrs.h>
#include <malloc.h>
#include <netinet/in.h>
#include <qrencode.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/serve/page_files.h"

namespace panel::serve {

namespace {

// The server that start() last brought up, for current(); null when there is none.
std::atomic<Server*> current_server{nullptr};

using Clock = std::chrono::steady_clock;
// Steady time, so that a change of the system clock disturbs neither the message budget nor the
// measured rates.
double seconds_now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Device input: at most this many messages a second on average (a finger
// held on a knob sends one message, a tap two), this many at once.
constexpr double MessageRate = 60, MessageBurst = 120;
// Input waiting for the panel's thread, from every device together.
constexpr size_t MaxWaitingInput = 256;
// Pictures sent to a device and not yet drawn by it: at most two on the way.
constexpr size_t MaxInFlight = 2;
// The scales a device may ask for; a fitted scale is rounded down to a
// sixteenth, so that devices of the same kind share their pictures.
constexpr double MinScale = 0.25, MaxScale = 4;
constexpr const char* TokenCookie = "panel_token";

std::string make_token() {
  std::random_device random;
  static const char* hex = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 32; ++i) t += hex[random() & 15];
  return t;
}

// Goes through all bytes even after a difference, so the time taken does not tell how much of a
// guess was right. The sizes are compared first because the loop indexes both strings.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Fit for text and for attributes in double quotes, which is how serve_views writes them; a single
// quote passes unchanged.
std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Returns the decoded value, or "" when the variable is missing or does not fit the buffer;
// callers cannot tell these from an empty value.
std::string query_var(const char* query, const char* name) {
  if (!query) return "";
  char value[1024];
  const int n = mg_get_var(query, std::strlen(query), name, value, sizeof value);
  return n < 0 ? "" : std::string(value, size_t(n));
}

// Empty items are left out: "a,,b," gives a and b. After a trailing comma start equals the size,
// which substr still accepts.
std::vector<std::string> split_list(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t comma = s.find(',', start);
    const std::string item = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) out.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

void send_status(mg_connection* conn, int status, const char* reason, const std::string& text) {
  mg_printf(conn,
            "HTTP/1.1 %d %s\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
            "Connection: close\r\n\r\n%s",
            status, reason, text.size(), text.c_str());
}

// A QR code of `text` as an SVG picture.
std::string qr_svg(const std::string& text) {
  // Version 0 lets the library pick the smallest code that holds the text, and the last argument
  // keeps upper and lower case apart, which a token needs. Failure gives "", and the page then
  // shows the address alone.
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return "";
  // The viewBox counts modules, with an empty margin of four on each side that scanners need: a
  // code 21 modules wide gives a side of 29. The low bit of each data byte tells whether the
  // module is dark.
  const int n = code->width, quiet = 4, side = n + 2 * quiet;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(side) + " " + std::to_string(side) +
                    "\" width=\"240\" height=\"240\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path d=\"";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (code->data[y * n + x] & 1) svg += "M" + std::to_string(x + quiet) + " " + std::to_string(y + quiet) + "h1v1h-1z";
  svg += "\" fill=\"#000\"/></svg>";
  QRcode_free(code);
  return svg;
}

}  // namespace

bool needs_token(const std::string& address) { return address != "127.0.0.1" && address != "localhost"; }

std::string serve_options_problem(const ServeOptions& o) {
  if (o.port < 0 || o.port > 65535) return "--serve port must be from 0 (any free one) to 65535";
  in_addr a{};
  if (o.address != "localhost" && inet_pton(AF_INET, o.address.c_str(), &a) != 1)
    return "--serve-address " + o.address + ": not an IPv4 address (such as 127.0.0.1 or 0.0.0.0)";
  if (o.max_devices < 1 || o.max_devices > MaxMaxDevices) return "--serve-max-clients must be from 1 to " + std::to_string(MaxMaxDevices);
  if (!o.token.empty()) {
    // At most 128 characters fit the buffers in which gate() reads the token, and the permitted
    // characters need no escaping in an address or a cookie.
    if (o.token.size() < 8 || o.token.size() > 128) return "--serve-token must have 8 to 128 characters";
    for (char c : o.token)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return "--serve-token may hold letters, digits, '-' and '_' only";
  }
  return "";
}

// One WebSocket connection. The map devices_ owns it through a unique_ptr, so its address stays
// fixed while the sender thread refers to it. The fields that change are guarded by m_; the sender
// uses conn and stream outside the lock, as they are set before it starts and stay as they are
// until it has ended.
struct Server::Device {
  uint64_t id = 0;
  mg_connection* conn = nullptr;
  std::string address;
  std::string view;
  // The key in streams_, view name and scale together, needed again to erase the stream when its
  // last device leaves.
  std::string stream_key;
  std::shared_ptr<PictureStream> stream;
  PanelBox box;        // the view's, in panel pixels
  PanelBox input_box;  // the picture's, in panel pixels: what the device's points are measured in
  // A refused device is kept without a stream or a sender, only so that on_ready can tell it why.
  // It does not count in live_devices_.
  bool refused = false;
  std::string refusal;
  // Ends the sender. Set when the connection closes, when a write fails or when the server is
  // destroyed.
  bool closing = false;
  // 0 means that no picture has gone out yet, so the sender does not compare versions before the
  // first one.
  uint64_t sent = 0;                 // the version last sent
  std::deque<uint64_t> in_flight;    // versions sent, not yet drawn
  std::deque<std::string> texts;     // text messages to send (the hello, tooltips), a few at most
  MessageBudget budget{MessageRate, MessageBurst};
  std::thread sender;
  uint64_t dropped = 0;
  // Counted by the sender, read by the inspector: over windows of 2 s.
  double window_start_s = 0;
  uint64_t window_frames = 0, window_bytes = 0;
  double fps = 0, bytes_per_s = 0;
};

Server::Server(RunningPanel& panel, NamedViews views, ServeOptions options, std::function<void()> wake)
    : panel_(panel), views_(std::move(views)), options_(std::move(options)), wake_(std::move(wake)) {
  // Taken once: the indexes that resolve_view hands to the streams refer to this list.
  gauges_ = panel_.gauges();
  // Reads options_ and not the parameter, which has been moved from. Making the token here means
  // that urls() already includes it.
  if (needs_token(options_.address) && options_.token.empty()) options_.token = make_token();
}

Server::~Server() {
  Server* self = this;
  // Clears the pointer only if it still names this server, so one started later stays current.
  current_server.compare_exchange_strong(self, nullptr);
  // Called without m_, because the close handlers that run meanwhile lock it.
  if (ctx_) mg_stop(ctx_);  // closes every connection; their close handlers end the senders
  std::vector<std::thread> senders;
  {
    std::lock_guard lock(m_);
    for (auto& [id, d] : devices_) {
      d->closing = true;
      // Senders still left are moved out and joined after the lock is released: each needs m_ to
      // wake, see closing and return.
      if (d->sender.joinable()) senders.push_back(std::move(d->sender));
    }
    wake_senders_.notify_all();
  }
  for (std::thread& t : senders) t.join();
  if (library_ready_) mg_exit_library();
}

Server* Server::current() { return current_server.load(); }

namespace {

// A port free now on `address`, as the kernel picks one (civetweb takes no port 0).
int free_port(const std::string& address) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  // The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname
  // then reads which it was. The socket is closed again so that civetweb can bind the port itself.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address == "localhost" ? "127.0.0.1" : address.c_str(), &a.sin_addr);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

}  // namespace

// Brings the library up, binds the port, and then gathers the names and addresses by which the
// server is reached. Returns "" or the reason for failing; the server becomes current only at the
// end, when all of it has succeeded.
std::string Server::start() {
  mg_init_library(MG_FEATURES_WEBSOCKET);
  // Set right away, so that the destructor undoes the initialisation even when a later step fails.
  library_ready_ = true;
  if (!mg_check_feature(MG_FEATURES_WEBSOCKET)) return "this civetweb library has no WebSocket support";
  const std::string host = options_.address == "localhost" ? std::string("127.0.0.1") : options_.address;
  // One thread for each device's connection, and a few for page requests.
  const std::string threads = std::to_string(options_.max_devices + 8);
  mg_callbacks callbacks{};
  // Runs for each request before civetweb's own handling, the WebSocket upgrade included.
  callbacks.begin_request = &Server::begin_request;
  // civetweb's own complaints (a connection reset, ...) are not the panel's to print; a server
  // that cannot start is told by start().
  callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
  std::string listen;
  // A port the kernel picks may be taken by another before civetweb binds it: a few tries.
  for (int attempt = 0; attempt < (options_.port == 0 ? 8 : 1) && !ctx_; ++attempt) {
    const int port = options_.port == 0 ? free_port(host) : options_.port;
    listen = host + ":" + std::to_string(port);
    // Names and values in pairs, ended by a null pointer. listen and threads own their text and
    // must live through mg_start.
    const char* config[] = {"listening_ports", listen.c_str(), "num_threads", threads.c_str(),
                            // A write to a device that stopped reading gives up after this long.
                            "request_timeout_ms", "10000", "websocket_timeout_ms", "3600000", "enable_keep_alive", "yes",
                            "max_request_size", "16384",
                            // A tap's picture leaves at once, not after the device's acknowledgement of the last.
                            "tcp_nodelay", "1", nullptr};
    // Passing this makes it the user_data from which begin_request finds the server.
    ctx_ = mg_start(&callbacks, this, config);
    port_ = port;
  }
  if (!ctx_) return "cannot listen on " + listen + " (is the port taken?)";
  mg_set_websocket_handler(ctx_, "/stream", &Server::on_connect, &Server::on_ready, &Server::on_data, &Server::on_close, this);

  // The names this server is reached by.
  const std::string p = ":" + std::to_string(port_);
  // Kept with the port, as in "localhost:8700", the form in which gate() compares both Host and
  // Origin.
  allowed_hosts_ = {"127.0.0.1" + p, "localhost" + p};
  if (options_.address != "127.0.0.1" && options_.address != "localhost") {
    if (options_.address == "0.0.0.0") {
      ifaddrs* list = nullptr;
      if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
          // An interface may have no address at all, hence the null test before the family is
          // read.
          if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
          char text[INET_ADDRSTRLEN];
          inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
          if (std::string(text) == "127.0.0.1") continue;
          lan_addresses_.push_back(text);
        }
        freeifaddrs(list);
      }
    } else {
      lan_addresses_.push_back(options_.address);
    }
    for (const std::string& a : lan_addresses_) allowed_hosts_.push_back(a + p);
  }
  current_server.store(this);
  return "";
}

std::vector<std::string> Server::urls() const {
  const std::string p = ":" + std::to_string(port_);
  const std::string t = options_.token.empty() ? "" : "?token=" + options_.token;
  std::vector<std::string> out;
  if (options_.address == "0.0.0.0" || options_.address == "127.0.0.1" || options_.address == "localhost")
    out.push_back("http://127.0.0.1" + p + "/" + t);
  for (const std::string& a : lan_addresses_) out.push_back("http://" + a + p + "/" + t);
  return out;
}

std::string Server::lan_url() const {
  if (lan_addresses_.empty()) return "";
  return "http://" + lan_addresses_.front() + ":" + std::to_string(port_) + "/" +
         (options_.token.empty() ? "" : "?token=" + options_.token);
}

// For civetweb, 0 means that it should carry on with the request, and another value that the
// answer has been sent. A refusal by gate() therefore ends the request here, before a WebSocket is
// opened.
int Server::begin_request(mg_connection* conn) {
  auto* self = static_cast<Server*>(mg_get_request_info(conn)->user_data);
  const int refused = self->gate(conn);
  if (refused) return refused;
  const char* uri = mg_get_request_info(conn)->local_uri;
  if (uri && std::strcmp(uri, "/stream") == 0) return 0;  // the WebSocket handler takes it
  if (uri && std::strcmp(uri, "/views") == 0) self->serve_views(conn);
  else self->serve_file(conn);
  return 200;
}

// Returns 0 to let the request through, or the status already sent. Host, Origin and method are
// checked before the token, so a right token does not help a request that comes under a wrong
// name.
int Server::gate(mg_connection* conn) {
  const mg_request_info* r = mg_get_request_info(conn);
  auto refuse = [&](int status, const char* reason, const std::string& why) {
    {
      // The lock covers only the counter; sending to a slow client must not hold up the other
      // threads.
      std::lock_guard lock(m_);
      ++counts_.refused_requests;
    }
    send_status(conn, status, reason, why + "\n");
    return status;
  };
  // The name must be one of this server's; a Host without its port (as some
  // clients send) names it too: what rebinding changes is the name.
  const char* host = mg_get_header(conn, "Host");
  // With port 8700, "LocalHost" becomes "localhost:8700"; a name that already has a port only has
  // its letters lowered.
  const std::string with_port = host ? lower(host) + (std::strchr(host, ':') ? "" : ":" + std::to_string(port_)) : "";
  if (!host || std::find(allowed_hosts_.begin(), allowed_hosts_.end(), with_port) == allowed_hosts_.end())
    return refuse(403, "Forbidden", "this panel is not served under that name (Host)");
  // Browsers send Origin with a WebSocket upgrade, where it tells which page opened it. A plain
  // visit usually has none, so a missing one is accepted.
  if (const char* origin = mg_get_header(conn, "Origin")) {
    bool ok = false;
    for (const std::string& h : allowed_hosts_) ok = ok || lower(origin) == "http://" + h;
    if (!ok) return refuse(403, "Forbidden", "requests from other pages are refused (Origin)");
  }
  if (r->request_method && std::strcmp(r->request_method, "GET") != 0 && std::strcmp(r->request_method, "HEAD") != 0)
    return refuse(405, "Method Not Allowed", "only GET");
  if (options_.token.empty()) return 0;
  // A token in the address takes precedence: the cookie is read only when the address gives none,
  // so a wrong token there is refused even beside a right cookie.
  std::string given = query_var(r->query_string, "token");
  if (given.empty()) {
    if (const char* cookie = mg_get_header(conn, "Cookie")) {
      char value[256];
      const int n = mg_get_cookie(cookie, TokenCookie, value, sizeof value);
      if (n > 0) given.assign(value, size_t(n));
    }
  }
  if (!same_secret(given, options_.token))
    return refuse(401, "Unauthorized", "this panel needs its access token: open the address the panel printed (with ?token=...)");
  return 0;
}

// Answers from the table behind find_page_file; a path it does not know gets a 404, and "/" stands
// for the index page.
void Server::serve_file(mg_connection* conn) {
  const mg_request_info* r = mg_get_request_info(conn);
  std::string path = r->local_uri ? r->local_uri : "/";
  if (path == "/") path = "/index.html";
  const PageFile* file = find_page_file(path);
  if (!file) {
    send_status(conn, 404, "Not Found", "no such page\n");
    return;
  }
  // The token, once given in the address, goes with every later request as a cookie.
  const std::string cookie = options_.token.empty() ? "" :
      std::string("Set-Cookie: ") + TokenCookie + "=" + options_.token + "; Path=/; HttpOnly; SameSite=Strict\r\n";
  // The cookie line brings its own line end or is empty, so the final line break closes the
  // headers either way. The content policy admits blob: and data: for images only.
  mg_printf(conn,
            "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\nCache-Control: no-cache\r\n"
            "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: default-src 'self'; img-src 'self' blob: data:; connect-src 'self'\r\n"
            "%s\r\n",
            std::string(file->type).c_str(), file->body.size(), cookie.c_str());
  // HEAD gets the same headers, Content-Length included, but no body.
  if (std::strcmp(r->request_method, "HEAD") != 0) mg_write(conn, file->body.data(), file->body.size());
}

// Builds the whole page first, because Content-Length goes out before it. The address shown may
// hold the token, so the page is marked no-store.
void Server::serve_views(mg_connection* conn) {
  std::string body =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"><title>Panel views</title><link rel=\"stylesheet\" href=\"/panel.css\"></head><body class=\"index\">"
      "<h1>Panel views</h1><ul><li><a href=\"/\">The whole panel</a></li>";
  for (const PanelGroup& v : views_)
    body += "<li><a href=\"/?view=" + html_escape(v.name) + "\">" + html_escape(v.name) + "</a></li>";
  body += "</ul><h2>Gauges</h2><ul>";
  for (const PlacedGauge& g : gauges_)
    body += "<li><a href=\"/?gauges=" + html_escape(g.module) + "\">" + html_escape(g.module) + "</a></li>";
  body += "</ul>";
  if (const std::string url = lan_url(); !url.empty())
    body += "<h2>On another device</h2><p>" + qr_svg(url) + "</p><p><code>" + html_escape(url) + "</code></p>";
  body += "</body></html>";
  mg_printf(conn,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n\r\n",
            body.size());
  mg_write(conn, body.data(), body.size());
}

// Turns the query into a box in panel pixels, the sorted indexes of the gauges to draw and a name
// for the stream key. view= wins over gauges=; with neither, the box is the whole panel and only
// stays empty. Returns false with problem set when a name is unknown.
bool Server::resolve_view(const std::string& query, PanelBox& box, std::vector<size_t>& only, std::string& name,
                          std::string& problem) const {
  const std::string view = query_var(query.c_str(), "view");
  const std::string list = query_var(query.c_str(), "gauges");
  std::vector<std::string> modules;
  if (!view.empty()) {
    for (const PanelGroup& g : views_)
      if (g.name == view) modules = g.gauges;
    // A view that lists no gauges ends here too, just like an unknown name.
    if (modules.empty()) {
      problem = "the layout has no view named '" + view + "' (see /views)";
      return false;
    }
    name = view;
  } else if (!list.empty()) {
    modules = split_list(list);
    // The count includes repeated names, which bounds the work a long query can cause.
    if (modules.empty() || modules.size() > gauges_.size()) {
      problem = "gauges= lists the placed gauges to show, separated by commas";
      return false;
    }
    name = list;
  }
  if (modules.empty()) {
    box = {0, 0, panel_.width(), panel_.height()};
    name = "whole panel";
    return true;
  }
  // Starts inside out, so the first box sets all four edges. Boxes {10, 20, 100, 50} and {120, 0,
  // 80, 80} give the edges 10, 0, 200 and 80, and so the box {10, 0, 190, 80}.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const std::string& m : modules) {
    size_t i = 0;
    while (i < gauges_.size() && gauges_[i].module != m) ++i;
    if (i == gauges_.size()) {
      problem = "the panel places no gauge '" + m.substr(0, 64) + "' (see /views)";
      return false;
    }
    if (std::find(only.begin(), only.end(), i) == only.end()) only.push_back(i);
    const PanelBox& b = gauges_[i].box;
    x0 = std::min(x0, b.x), y0 = std::min(y0, b.y), x1 = std::max(x1, b.x + b.width), y1 = std::max(y1, b.y + b.height);
  }
  // Puts the indexes in the panel's order, whatever order the query named them in.
  std::sort(only.begin(), only.end());
  box = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// Runs during the handshake, before anything can be written to the device. It returns 0, which
// accepts the connection, even for a refused device, so that on_ready can send the reason as a
// message.
int Server::on_connect(const mg_connection* conn, void* data) {
  auto* self = static_cast<Server*>(data);
  const mg_request_info* r = mg_get_request_info(conn);
  auto d = std::make_unique<Device>();
  d->conn = const_cast<mg_connection*>(conn);
  d->address = r->remote_addr;
  std::vector<size_t> only;
  std::string problem;
  const std::string query = r->query_string ? r->query_string : "";
  if (!self->resolve_view(query, d->box, only, d->view, problem)) {
    d->refused = true;
    d->refusal = problem;
  }
  // The scale: as asked, or the largest sixteenth at which the view fits
  // the device's screen at its pixel density.
  double scale = 1;
  char* end = nullptr;
  const std::string asked = query_var(query.c_str(), "scale");
  const double fixed = asked.empty() ? 0 : std::strtod(asked.c_str(), &end);
  if (!asked.empty()) {
    // Written as a negated range so that NaN fails as well; *end catches text after the number, as
    // in "2x". end is set here because asked is not empty.
    if (!(fixed >= MinScale && fixed <= MaxScale) || *end) {
      d->refused = true;
      d->refusal = "scale= must be from 0.25 to 4";
    }
    scale = fixed;
  } else {
    const double vw = std::strtod(query_var(query.c_str(), "vw").c_str(), nullptr);
    const double vh = std::strtod(query_var(query.c_str(), "vh").c_str(), nullptr);
    double dpr = std::strtod(query_var(query.c_str(), "dpr").c_str(), nullptr);
    // A missing or unlikely pixel density counts as 1; the negated test again covers NaN.
    if (!(dpr >= 0.5 && dpr <= 8)) dpr = 1;
    double fit = 1;
    if (vw >= 16 && vh >= 16 && vw <= 16384 && vh <= 16384 && d->box.width > 0 && d->box.height > 0)
      fit = std::min(vw / d->box.width, vh / d->box.height);
    // A view of 1000 by 500 on a screen of 800 by 600 at density 2 fits at 0.8; 0.8 * 2 * 16 is
    // 25.6, rounded down to 25, so the scale is 1.5625.
    scale = std::clamp(std::floor(fit * dpr * 16) / 16, MinScale, MaxScale);
  }
  // A picture never larger than the host draws.
  while (scale > MinScale && double(picture_extent(d->box, scale).w) * picture_extent(d->box, scale).h > double(1 << 25))
    scale = std::max(MinScale, scale - 0.25);
  // Held to the end, so that checking the limit and taking a place are one step: two devices
  // connecting together cannot both get the last one.
  std::lock_guard lock(self->m_);
  if (!d->refused && self->live_devices_ >= self->options_.max_devices) {
    d->refused = true;
    d->refusal = "the panel already shows " + std::to_string(self->options_.max_devices) +
                 " devices, as many as it serves at once (--serve-max-clients); close one and try again";
    ++self->counts_.refused_devices;
  }
  if (!d->refused) {
    const Rect e = picture_extent(d->box, scale);
    // The picture's extent is in whole device pixels. Divided by the scale it is in panel pixels
    // again, and apply_input adds its corner to the points a device sends.
    d->input_box = {e.x / scale, e.y / scale, e.w / scale, e.h / scale};
    char key[64];
    std::snprintf(key, sizeof key, "@%.6f", scale);
    d->stream_key = d->view + key;
    auto& stream = self->streams_[d->stream_key];
    if (!stream) {
      stream = std::make_shared<PictureStream>(d->box, only, scale);
    }
    d->stream = stream;
    ++stream->devices;
    // A stream already running may have only partial updates at hand, and a newcomer needs a
    // complete picture first.
    stream->whole_wanted = true;
    ++self->live_devices_;
  }
  d->id = self->next_device_++;
  // The connection carries the id and not a pointer, so a callback that comes after the device was
  // erased finds nothing in the map.
  mg_set_user_connection_data(conn, reinterpret_cast<void*>(d->id));
  self->devices_[d->id] = std::move(d);
  return 0;
}

// The upgrade is done and the device can be written to. A refused one gets its reason and a close
// frame; another gets a hello and its sender thread.
void Server::on_ready(mg_connection* conn, void* data) {
  auto* self = static_cast<Server*>(data);
  const uint64_t id = reinterpret_cast<uint64_t>(mg_get_user_connection_data(conn));
  std::unique_lock lock(self->m_);
  auto it = self->devices_.find(id);
  if (it == self->devices_.end()) return;
  Device& d = *it->second;
  if (d.refused) {
    const std::string text = nlohmann::json{{"t", "refused"}, {"why", d.refusal}}.dump();
    // Released before writing, so that this device's network cannot block the others.
    lock.unlock();
    mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size());
    mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, "\x03\xf5", 2);  // 1013: try again later
    return;
  }
  const Rect e = d.stream->extent();
  // Queued before the sender starts, so the device learns the picture's size and scale before its
  // first picture.
  d.texts.push_back(nlohmann::json{{"t", "hello"},
                                   {"x", e.x},
                                   {"y", e.y},
                                   {"width", e.w},
                                   {"height", e.h},
                                   {"scale", d.stream->scale()},
                                   {"view_width", d.box.width},
                                   {"view_height", d.box.height},
                                   {"view", d.view}}
                        .dump());
  d.window_start_s = seconds_now();
  Device* device = &d;
  d.sender = std::thread([self, device] { self->send_loop(*device); });
}

// Returns 1 to keep the connection and 0 to close it. Messages are only checked and queued here,
// since the panel itself is touched on its own thread alone.
int Server::on_data(mg_connection* conn, int bits, char* data, size_t length, void* cbdata) {
  auto* self = static_cast<Server*>(cbdata);
  const uint64_t id = reinterpret_cast<uint64_t>(mg_get_user_connection_data(conn));
  const int opcode = bits & 0x0F;
  if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
  if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
  bool woke = false;
  {
    std::lock_guard lock(self->m_);
    auto it = self->devices_.find(id);
    if (it == self->devices_.end() || it->second->refused) return 0;
    Device& d = *it->second;
    std::optional<DeviceMessage> m;
    // Only whole text messages are read: bit 0x80 marks the last fragment. The budget is charged
    // before parsing, so malformed messages and acknowledgements use it up too.
    if (opcode == MG_WEBSOCKET_OPCODE_TEXT && (bits & 0x80) && d.budget.take(seconds_now()))
      m = parse_device_message(std::string_view(data, length), d.input_box.width, d.input_box.height);
    if (!m) {
      ++d.dropped;
      ++self->counts_.dropped_messages;
      return 1;
    }
    // An acknowledgement covers the older versions as well: with 6 and 7 on the way, one for 7
    // clears both and lets the sender go on.
    if (m->kind == DeviceMessage::Kind::Ack) {
      while (!d.in_flight.empty() && d.in_flight.front() <= m->version) d.in_flight.pop_front();
      self->wake_senders_.notify_all();
      return 1;
    }
    // A panel slow to take its input loses new messages instead of letting the queue grow.
    if (self->input_.size() >= MaxWaitingInput) {
      ++d.dropped;
      ++self->counts_.dropped_messages;
      return 1;
    }
    self->input_.push_back({id, *m});
    woke = true;
  }
  // Called after the lock is released, as the woken thread goes on to take m_ in apply_input.
  if (woke && self->wake_) self->wake_();
  return 1;
}

// Works in two steps: mark the device and wake its sender, then join the sender and take the
// device out of the map.
void Server::on_close(const mg_connection* conn, void* data) {
  auto* self = static_cast<Server*>(data);
  const uint64_t id = reinterpret_cast<uint64_t>(mg_get_user_connection_data(conn));
  std::unique_ptr<Device> d;
  bool stream_gone = false;
  {
    std::lock_guard lock(self->m_);
    auto it = self->devices_.find(id);
    if (it == self->devices_.end()) return;
    it->second->closing = true;
    self->wake_senders_.notify_all();
  }
  // The sender ends before the connection goes (a write gives up within request_timeout_ms).
  {
    std::unique_lock lock(self->m_);
    Device& device = *self->devices_[id];
    if (device.sender.joinable()) {
      // Joined without m_, which the sender needs in order to finish. The device stays in the map
      // meanwhile, so the sender's reference remains valid.
      std::thread sender = std::move(device.sender);
      lock.unlock();
      sender.join();
      lock.lock();
    }
    auto it = self->devices_.find(id);
    d = std::move(it->second);
    self->devices_.erase(it);
    // A refused device took neither a place nor a stream, so there is nothing to give back.
    if (!d->refused) {
      --self->live_devices_;
      if (--d->stream->devices == 0) {
        self->streams_.erase(d->stream_key);
        stream_gone = true;
      }
      // A device gone while holding a knob lets it go.
      if (self->holder_ == id) self->input_.push_back({id, DeviceMessage{DeviceMessage::Kind::Up}});
    }
  }
  // Drops this device's share of the stream before the trim below, which can return only memory
  // already freed.
  d.reset();
  // A view's pictures are large (four bytes a pixel, three times over):
  // once the last device of one is gone, its memory goes back to the system.
  if (stream_gone) malloc_trim(0);
  // Lets the panel's thread apply a queued release without waiting for its next update.
  if (self->wake_) self->wake_();
}

// The body of a device's own thread. It waits and picks its work under m_, but builds and writes
// the message without it, so a slow device holds up only itself.
void Server::send_loop(Device& d) {
  // These shared pointers keep alive the updates that rects points into, so they are cleared only
  // once the message has been built.
  std::vector<std::shared_ptr<const PictureUpdate>> updates;
  std::vector<const EncodedRect*> rects;
  std::string message;
  std::unique_lock lock(m_);
  while (true) {
    std::string text;
    bool picture = false;
    // Wakes for closing, for a text, or for a newer picture with fewer than two still
    // unacknowledged. When collect cannot bring the device from its last version to the present
    // one, a whole picture is requested and the wait goes on until publish() provides it.
    wake_senders_.wait(lock, [&] {
      if (d.closing || !d.texts.empty()) return true;
      if (d.in_flight.size() >= MaxInFlight || (d.sent != 0 && d.stream->version() <= d.sent)) return false;
      if (d.stream->collect(d.sent, updates, rects)) return !rects.empty();
      d.stream->whole_wanted = true;
      return false;
    });
    if (d.closing) break;
    // Texts go before pictures and are not held back by the limit on pictures in flight.
    if (!d.texts.empty()) {
      text = std::move(d.texts.front());
      d.texts.pop_front();
    } else {
      picture = true;
    }
    // Read under the same hold of the lock as the collect above, so the number matches the
    // rectangles gathered.
    uint64_t version = d.stream->version();
    lock.unlock();
    if (picture) {
      // One message: 'P', the version, the picture's size, then each
      // rectangle (oldest first) with its PNG. Little-endian numbers.
      message.clear();
      // Writes the lowest byte first: 300 in two bytes is 0x2C, 0x01. The header takes 11 bytes,
      // and each rectangle 12 bytes before its PNG.
      auto put = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) message += char((v >> (8 * i)) & 0xFF);
      };
      const Rect e = d.stream->extent();
      message += 'P';
      put(version, 4);
      put(uint32_t(e.w), 2);
      put(uint32_t(e.h), 2);
      put(rects.size(), 2);
      for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
        const EncodedRect& r = **it;
        put(uint32_t(r.rect.x), 2);
        put(uint32_t(r.rect.y), 2);
        put(uint32_t(r.rect.w), 2);
        put(uint32_t(r.rect.h), 2);
        put(r.png.size(), 4);
        message += r.png;
      }
      updates.clear();
      rects.clear();
    }
    const std::string& out = picture ? message : text;
    const int written = mg_websocket_write(d.conn, picture ? MG_WEBSOCKET_OPCODE_BINARY : MG_WEBSOCKET_OPCODE_TEXT, out.data(), out.size());
    lock.lock();
    // The connection is gone or the write gave up. The thread ends here, and on_close joins it and
    // cleans up.
    if (written <= 0) {
      d.closing = true;
      break;
    }
    if (picture) {
      // Recorded only after a successful write. The version stays in in_flight until the device
      // acknowledges it.
      d.sent = version;
      d.in_flight.push_back(version);
      ++d.window_frames;
    }
    d.window_bytes += out.size();
    const double now = seconds_now();
    // The rates are worked out once a window has lasted 2 s: 36 pictures in exactly 2 s give 18 a
    // second. Bytes include texts, and without anything sent the old figures stay.
    if (now - d.window_start_s >= 2) {
      d.fps = d.window_frames / (now - d.window_start_s);
      d.bytes_per_s = d.window_bytes / (now - d.window_start_s);
      d.window_frames = d.window_bytes = 0;
      d.window_start_s = now;
    }
  }
}

// Called on the panel's thread. Returns true when something was pressed or released, which means
// that the view needs an update; a tooltip alone does not count.
bool Server::apply_input() {
  std::vector<Input> input;
  {
    std::lock_guard lock(m_);
    // Takes the whole queue at once; the lock is then taken anew for each message, so the network
    // threads get their turn in between.
    input.swap(input_);
  }
  bool pointer = false;
  for (const Input& in : input) {
    std::lock_guard lock(m_);
    auto it = devices_.find(in.device);
    const DeviceMessage& m = in.message;
    // Handled before the device is looked up, because the release that on_close queues comes from
    // a device no longer in the map.
    if (m.kind == DeviceMessage::Kind::Up) {
      // Only the device that pressed lets go (one that went away included).
      if (holder_ == in.device) {
        panel_.release();
        holder_ = 0;
        pointer = true;
      }
      continue;
    }
    if (it == devices_.end()) continue;
    Device& d = *it->second;
    const double x = d.input_box.x + m.x, y = d.input_box.y + m.y;
    if (m.kind == DeviceMessage::Kind::Down) {
      panel_.press(x, y);
      // The latest press takes over: a release from the device that held before is then ignored.
      holder_ = in.device;
      pointer = true;
    } else if (m.kind == DeviceMessage::Kind::Tip) {
      // At most four texts wait for a device; further tips are dropped. The replace handler keeps
      // a tooltip with invalid UTF-8 from throwing.
      if (d.texts.size() < 4) d.texts.push_back(nlohmann::json{{"t", "tip"}, {"x", m.x}, {"y", m.y}, {"text", panel_.tooltip_at(x, y)}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace));
      wake_senders_.notify_all();
    }
  }
  return pointer;
}

// A stream exists only while an accepted device uses it, so refused connections do not count.
bool Server::has_devices() const {
  std::lock_guard lock(m_);
  return !streams_.empty();
}

bool Server::holding() const {
  std::lock_guard lock(m_);
  return holder_ != 0;
}

// Called on the panel's thread after its update. It draws each stream once, however many devices
// share it, and does nothing when there are none.
void Server::publish() {
  std::vector<std::pair<std::shared_ptr<PictureStream>, bool>> work;
  {
    std::lock_guard lock(m_);
    // Copies the shared pointers, so a stream whose last device leaves during the drawing stays
    // alive until this call ends.
    for (auto& [key, s] : streams_) work.emplace_back(s, s->whole_wanted);
  }
  if (work.empty()) return;
  std::vector<PictureStream::Drawn> drawn;
  // Drawn without m_, so that input and senders carry on meanwhile.
  for (auto& [s, whole] : work) drawn.push_back(s->draw(panel_, whole));
  std::lock_guard lock(m_);
  // drawn has the order of work, so each result goes back to the stream it came from. The senders
  // wake once all streams are up to date.
  for (size_t i = 0; i < work.size(); ++i) work[i].first->publish(drawn[i]);
  wake_senders_.notify_all();
}

// Refused devices are skipped first of all because they have no stream to ask for a scale; closing
// ones are on their way out.
std::vector<DeviceInfo> Server::devices() const {
  std::lock_guard lock(m_);
  std::vector<DeviceInfo> out;
  for (const auto& [id, d] : devices_)
    if (!d->refused && !d->closing)
      out.push_back({d->address, d->view, d->stream->scale(), d->fps, d->bytes_per_s, d->dropped});
  return out;
}

ServerCounts Server::counts() const {
  // Returns a copy made under the lock, so the counters belong to one moment.
  std::lock_guard lock(m_);
  return counts_;
}

}  // namespace panel::serve
