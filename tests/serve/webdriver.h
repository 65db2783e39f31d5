// A small WebDriver client over HTTP, enough to drive headless Chromium
// through chromedriver: sessions, pages, scripts and pointer actions.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace panel::test {

class WebDriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One HTTP exchange with a server on the loopback: the status and the body.
struct HttpReply {
  int status = 0;
  std::string headers;
  std::string body;
};
HttpReply http_request(int port, const std::string& method, const std::string& target, const std::string& body = "",
                       const std::string& extra_headers = "", const std::string& host = "");

// Where chromium and chromedriver are; empty when either is missing.
std::string chromium_binary();
std::string chromedriver_binary();

// chromedriver, started on a port the kernel picked, stopped with its browsers.
class WebDriver {
 public:
  WebDriver();
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;
  int port() const { return port_; }
  nlohmann::json call(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// One headless browser window.
class Browser {
 public:
  Browser(WebDriver& driver, int width, int height, double device_pixel_ratio);
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  void open(const std::string& url);
  nlohmann::json run(const std::string& script, const nlohmann::json& args = nlohmann::json::array());
  // Waits (a few seconds at most) until the script returns true; false when it never did.
  bool wait_for(const std::string& script, double timeout_s = 20);
  // Pointer actions at a point of the page, in CSS pixels: a press, a pause, a release.
  void press(double x, double y, double hold_s, const char* pointer_type = "mouse");
  void pointer_down(double x, double y, const char* pointer_type = "mouse");
  void pointer_up(const char* pointer_type = "mouse");
  void close();

 private:
  WebDriver& driver_;
  std::string session_;
  std::string profile_;
};

}  // namespace panel::test
