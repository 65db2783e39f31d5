// One gauge installed in the host: drives the module's lifecycle routines,
// walks its element tree on every update, applies failures, keeps the
// display state and routes the mouse to the module's areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/gauge.h"
#include "host/evaluate/calibration.h"
#include "host/evaluate/display.h"
#include "host/contain/protocol.h"
#include "host/evaluate/gauge_runner.h"
#include "host/evaluate/host.h"
#include "host/input/held_press.h"
#include "host/input/mouse.h"
#include "host/load/module_file.h"

namespace panel {

class GaugeInstance final : public GaugeRunner {
 public:
  GaugeInstance(Host& host, const ModuleFile& module);
  ~GaugeInstance();
  GaugeInstance(const GaugeInstance&) = delete;
  GaugeInstance& operator=(const GaugeInstance&) = delete;

  // The module's lifecycle, as the host drives it: query, install and
  // initialize; then update, generate and draw per frame; kill at the end.
  void install(frame::HostParameter parameter = 0) override;
  void update() override;
  void generate(frame::HostParameter parameter = 0) override;
  void draw() override;
  void kill() override;
  bool installed() const override { return installed_; }

  const ModuleFile& module() const override { return module_; }
  Host& host() const override { return host_; }
  const std::vector<ElementDisplay>& display() const override { return display_; }
  // Grows whenever an update changes what the gauge shows.
  uint64_t display_version() const override { return display_version_; }
  // Tokens the module looked up itself during the last update.
  const std::vector<uint32_t>& lookups() const override { return lookups_; }
  // The element-list and mouse-list services the module called, in order
  // ("install(7)", "mouse_list_register", ...): the lifecycle as the host saw
  // it. Only the most recent entries are kept (at least ServiceLogKeep), since
  // every update adds two.
  static constexpr size_t ServiceLogKeep = 256;
  const std::vector<std::string>& service_log() const { return service_log_; }

  // Every mouse function the gauge's areas called, in order: the area's
  // 1-based entry in the module's list and what the function returned. The
  // most recent calls are kept, at least MouseCallLogKeep of them: more than
  // an hour of a held knob repeating.
  static constexpr size_t MouseCallLogKeep = 50000;
  using MouseFunctionCall = panel::MouseFunctionCall;
  const std::vector<MouseFunctionCall>& mouse_function_calls() const override { return mouse_function_calls_; }
  // How many mouse functions were called in all, those no longer kept included.
  uint64_t mouse_function_call_count() const { return mouse_function_call_count_; }

  // The mouse. Coordinates are gauge pixels (of the background bitmap).
  const MouseRouter& mouse() const override { return mouse_; }
  bool takes_clicks() const override { return mouse_registered_ && !mouse_.empty(); }
  bool mouse_registered() const { return mouse_registered_; }
  // A left press: acts at once on the child under the point. Repeats count
  // from `now_s` on the caller's clock (host time when not given).
  void press(double x, double y, double now_s) override;
  using GaugeRunner::press;
  // While held: acts again when the area repeats and its time has come.
  void hold(double now_s) override;
  void release() override;
  uint32_t help_id_at(double x, double y) const override;
  frame::Cursor cursor_at(double x, double y) const override;

  // Called by the host's services on behalf of the module.
  void service_element_list(const char* routine, frame::HostParameter parameter, bool has_parameter);
  void service_install_elements();
  void service_update_elements();
  void service_kill_elements();
  void service_mouse_install(frame::MouseArea* list, frame::Size size);
  void service_mouse_register(frame::MouseArea* list, bool on);
  void service_lookup(frame::ModuleVar* var);

 private:
  struct Runtime;
  void evaluate(size_t i);
  void act(int area);
  void attach_mouse_list(const frame::MouseArea* list, frame::Size size);

  Host& host_;
  const ModuleFile& module_;
  bool installed_ = false;
  bool in_update_ = false;
  std::vector<std::unique_ptr<Runtime>> runtime_;
  std::vector<ElementDisplay> display_;
  std::vector<ElementDisplay> previous_display_;
  uint64_t display_version_ = 0;
  std::vector<uint32_t> lookups_;
  std::vector<std::string> service_log_;
  double last_update_time_s_ = 0;

  MouseRouter mouse_;
  const frame::MouseArea* mouse_list_ = nullptr;
  bool mouse_registered_ = false;
  std::vector<MouseFunctionCall> mouse_function_calls_;
  uint64_t mouse_function_call_count_ = 0;
  HeldPress held_;  // the area held, its target
};

}  // namespace panel
