// Running a program as a child, with a time limit: its exit status and what
// it printed.
#pragma once

#include <string>
#include <vector>

namespace panel::test {

struct ChildResult {
  int status = -1;        // the exit status; -1 when it did not exit by itself
  bool timed_out = false;
  int signal = 0;         // the signal that ended it, if one did
  std::string out, err;
};

struct ChildOptions {
  std::vector<std::string> env;  // NAME=VALUE entries added to (or replacing in) this process's environment
  std::vector<std::string> unset;  // names taken out of the environment
  std::string cwd;                 // empty: this process's folder
  double timeout_s = 120;
};

ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace panel::test
