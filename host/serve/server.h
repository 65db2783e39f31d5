// The panel served to browsers: the page's own files from memory, and over
// a WebSocket each device's pictures and its pointer (device_message.h).
//
// Safety: the server listens on the loopback address unless told another;
// on any other it lets in only requests that bear the access token (in the
// address as ?token=, then a cookie the page sets), 401 otherwise, the
// WebSocket included. Every request's Host, and its Origin where there is
// one, must name an address the server is reached at (no DNS rebinding):
// 403 otherwise. At most max_devices devices at once; the next is told so
// and its connection closed. Nothing but the page's own files is served.
//
// Threads: the HTTP server's threads read requests and device messages; each
// device has a thread of its own that sends its pictures, so a slow device
// holds up only itself. The panel's thread calls apply_input() and
// publish(): it alone touches the running panel.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/panel/layout.h"
#include "host/serve/device_message.h"
#include "host/serve/picture_stream.h"
#include "host/serve/running_panel.h"
#include "host/serve/serve_options.h"

struct mg_context;
struct mg_connection;

namespace panel::serve {

// A connected device, as the inspector lists it.
struct DeviceInfo {
  std::string address;  // the device's IP address
  std::string view;     // "whole panel", a group's name or the gauges listed
  double scale = 0;
  double fps = 0;          // pictures sent a second, over the last seconds
  double bytes_per_s = 0;  // likewise
  uint64_t dropped_messages = 0;
};

struct ServerCounts {
  uint64_t dropped_messages = 0;  // device messages dropped: malformed, outside the view, too many or too long
  uint64_t refused_devices = 0;   // devices turned away because max_devices were connected
  uint64_t refused_requests = 0;  // requests answered 401 or 403
};

// A group of gauges a device may ask for by name (a layout's [[view]]).
using NamedViews = std::vector<PanelGroup>;

class Server {
 public:
  // `wake` is called (from a server thread) when a device's input is waiting,
  // so that a panel loop asleep until its next update takes it at once.
  Server(RunningPanel& panel, NamedViews views, ServeOptions options, std::function<void()> wake = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts listening. Returns "" or why it cannot (the port is taken, ...).
  std::string start();
  int port() const { return port_; }
  const std::string& token() const { return options_.token; }
  // The addresses to open, the token inside where one is needed.
  std::vector<std::string> urls() const;

  // On the panel's thread: performs the devices' presses and releases
  // waiting, answers their tooltip questions. Returns whether the panel was
  // pressed or released (an update shows the result at once).
  bool apply_input();
  // On the panel's thread, after an update: draws and encodes each view that
  // a device shows, and wakes the devices' senders.
  void publish();
  // Whether any device is connected (the panel loop may skip publish when none).
  bool has_devices() const;
  // Whether a device holds the panel's press.
  bool holding() const;

  std::vector<DeviceInfo> devices() const;
  ServerCounts counts() const;

  // The server whose devices the window's inspector lists; null when none runs.
  static Server* current();

  struct Device;

 private:
  // civetweb's callbacks.
  static int begin_request(mg_connection* conn);
  static int on_connect(const mg_connection* conn, void* self);
  static void on_ready(mg_connection* conn, void* self);
  static int on_data(mg_connection* conn, int bits, char* data, size_t length, void* self);
  static void on_close(const mg_connection* conn, void* self);

  int gate(mg_connection* conn);  // 0: let the request in, else the status sent
  void serve_file(mg_connection* conn);
  void serve_views(mg_connection* conn);
  std::string lan_url() const;
  void send_loop(Device& d);
  bool resolve_view(const std::string& query, PanelBox& box, std::vector<size_t>& only, std::string& name, std::string& problem) const;

  RunningPanel& panel_;
  NamedViews views_;
  ServeOptions options_;
  std::function<void()> wake_;
  std::vector<PlacedGauge> gauges_;  // as placed when the server started
  std::vector<std::string> allowed_hosts_;  // Host values that name this server
  std::vector<std::string> lan_addresses_;  // IPv4 addresses other than the loopback, when listening on them
  int port_ = 0;
  mg_context* ctx_ = nullptr;
  bool library_ready_ = false;

  mutable std::mutex m_;
  std::condition_variable wake_senders_;
  std::map<std::string, std::shared_ptr<PictureStream>> streams_;  // by view and scale
  std::map<uint64_t, std::unique_ptr<Device>> devices_;
  uint64_t next_device_ = 1;
  int live_devices_ = 0;  // devices let in, not yet closed
  struct Input {
    uint64_t device;
    DeviceMessage message;
  };
  std::vector<Input> input_;
  uint64_t holder_ = 0;  // the device whose press the panel holds; 0: none
  ServerCounts counts_;
};

}  // namespace panel::serve
