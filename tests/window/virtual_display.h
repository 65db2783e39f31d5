// A virtual X server for the window's tests: Xvfb on a display number it
// picks itself among the free ones, stopped when the object goes.
#pragma once

#include <string>

namespace panel::test {

class VirtualDisplay {
 public:
  // The Xvfb program found on the search path; empty when there is none.
  static std::string find_server();

  // Starts a server with one screen of this size; false (with the reason)
  // when it does not come up.
  bool start(int width, int height, std::string& error);
  void stop();
  ~VirtualDisplay() { stop(); }

  // ":N" while running.
  const std::string& name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
};

}  // namespace panel::test
