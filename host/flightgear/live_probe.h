// `panel probe --flightgear`: what every placed gauge of a layout shows (or
// the ones named) as FlightGear's live lines drive the panel, printed as the
// probe prints one gauge, once or as JSON lines at a rate; each line also
// says the value and origin of every token the gauges read or the mapping feeds.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "flightgear_source.h"
#include "link_options.h"

namespace panel::flightgear {

struct LiveProbeRequest {
  std::string module_dir;           // empty: the default module folder
  std::string layout;               // empty: the shipped default layout
  LinkOptions link;
  std::vector<std::string> gauges;  // module names; empty: every placed gauge
  double for_s = 0;                 // 0: one line
  double every_s = 1;
  double wait_s = 10;               // for FlightGear's first good line
};

// Runs the probe, writing JSON lines to `out` and one-line problems to
// `error`. Returns the exit status: 0, 1 (no line from FlightGear in time),
// 2 (bad input: a gauge not placed, a broken mapping or layout).
int run_live_probe(const LiveProbeRequest& request, std::ostream& out, const std::function<void(const std::string&)>& error);

// Polls the source until its first good line, for at most wait_s. Returns
// "" once it has one, else why not in one line.
std::string wait_for_first_line(FlightGearSource& source, double wait_s);

}  // namespace panel::flightgear
