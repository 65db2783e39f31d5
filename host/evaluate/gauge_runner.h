// A gauge as the rest of the host drives it, wherever its module's code runs:
// in this process (GaugeInstance) or in a worker process of its own
// (ContainedGauge). Both hand back the same display state, key events,
// look-ups and mouse areas; a contained gauge can also fail, and then says why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/gauge.h"
#include "host/evaluate/display.h"
#include "host/contain/protocol.h"
#include "host/input/mouse.h"
#include "host/load/module_file.h"

namespace panel {

class Host;

class GaugeRunner {
 public:
  virtual ~GaugeRunner() = default;

  // The module's lifecycle: query, install and initialize; update, generate
  // and draw per frame; kill at the end.
  virtual void install(frame::HostParameter parameter = 0) = 0;
  virtual void update() = 0;
  virtual void generate(frame::HostParameter parameter = 0) = 0;
  virtual void draw() = 0;
  virtual void kill() = 0;
  virtual bool installed() const = 0;

  virtual const ModuleRecord& module() const = 0;
  virtual Host& host() const = 0;
  virtual const std::vector<ElementDisplay>& display() const = 0;
  // Grows whenever an update changes what the gauge shows (or it fails).
  virtual uint64_t display_version() const = 0;
  // Tokens the module looked up itself during the last update.
  virtual const std::vector<uint32_t>& lookups() const = 0;
  // Every mouse function the gauge's areas called, in order.
  virtual const std::vector<MouseFunctionCall>& mouse_function_calls() const = 0;

  // The mouse, in gauge pixels (of the background bitmap).
  virtual const MouseRouter& mouse() const = 0;
  virtual bool takes_clicks() const = 0;
  // A left press: acts at once on the child under the point. Repeats count
  // from `now_s` on the caller's clock.
  virtual void press(double x, double y, double now_s) = 0;
  void press(double x, double y);  // on host time
  virtual void hold(double now_s) = 0;
  virtual void release() = 0;
  virtual uint32_t help_id_at(double x, double y) const = 0;
  virtual frame::Cursor cursor_at(double x, double y) const = 0;

  // A gauge stopped because one of its routines crashed or did not return;
  // `failure()` says which routine and why. Never true in this process.
  virtual bool failed() const { return false; }
  virtual const std::string& failure() const;
};

}  // namespace panel
