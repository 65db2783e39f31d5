// `panel serve` as a child of a test: started on a port the kernel picks,
// its address read from what it prints, stopped at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace panel::test {

class ServedPanelProcess {
 public:
  // Runs `panel serve --port 0 ARGS...` and waits for its address.
  explicit ServedPanelProcess(const std::vector<std::string>& args);
  ~ServedPanelProcess();
  ServedPanelProcess(const ServedPanelProcess&) = delete;
  ServedPanelProcess& operator=(const ServedPanelProcess&) = delete;

  int port() const { return port_; }
  // The first address printed: http://127.0.0.1:PORT/ (with ?token=... when one is asked for).
  const std::string& url() const { return url_; }
  const std::string& printed() const { return printed_; }
  pid_t pid() const { return pid_; }

  // What the process holds, read from /proc.
  int open_descriptors() const;
  int threads() const;
  long resident_kb() const;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string url_;
  std::string printed_;
};

}  // namespace panel::test
