/*
 * Drives one gauge module and keeps what it shows. The lifecycle methods call the module's
 * routines inside a CallScope, and the service functions do the work the module asks for in
 * return: giving strings their buffers, evaluating the elements, attaching the mouse list. Each
 * element has a Runtime for what must last between updates and an ElementDisplay for the result,
 * at the same index in two vectors. An update fetches variables, runs callbacks, applies the
 * strongest active failure and raises the display version if anything differs. Mouse presses reach
 * the module only while its list is registered.
 */
#include "gauge_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "frame/truncate.h"
#include "host/evaluate/bounded_log.h"

namespace panel {

namespace {

// Guard bytes after every text buffer: a callback that writes past its
// declared length is reported instead of corrupting the host.
constexpr size_t TextGuard = 16;

// Takes the integer field for Integer and the floating-point field for every other type, so
// callers can treat all variables as doubles.
double number_of(const frame::ModuleVar& var) {
  return var.host_type == frame::VarType::Integer ? double(var.value.integer) : var.value.number;
}

// Walks the list up to the record whose key is 0 and keeps the highest-ranked action among the
// active keys. With a Freeze and a Zero record both active the result is Zero, whatever their
// order in the list.
frame::FailureAction strongest_failure(const frame::ElementHeader* e, const std::set<uint32_t>& active) {
  // No draw beats zero beats freeze.
  auto rank = [](frame::FailureAction a) {
    switch (a) {
      case frame::FailureAction::NoDraw: return 3;
      case frame::FailureAction::Zero: return 2;
      case frame::FailureAction::Freeze: return 1;
      default: return 0;
    }
  };
  frame::FailureAction best = frame::FailureAction::None;
  if (!e->failure_list || active.empty()) return best;
  for (const frame::FailureRecord* r = e->failure_list; r->key != 0; ++r)
    if (active.count(r->key) && rank(r->action) > rank(best)) best = r->action;
  return best;
}

// Clears the whole value field, so number_of() gives 0 whichever type the variable has. The token
// stays, so the next fetch can fill the value again.
void zero_var(frame::ModuleVar& var) { std::memset(&var.value, 0, sizeof var.value); }

}  // namespace

// Without a time of its own the press is stamped with host time, so the hold() calls that follow
// must pass host time too, or the repeats are measured against another clock.
void GaugeRunner::press(double x, double y) { press(x, y, host().state().time_s); }

// The empty string is static because a reference to it is returned and must outlive the call.
const std::string& GaugeRunner::failure() const {
  static const std::string none;
  return none;
}

// What one element carries from one update to the next. It is held by pointer in runtime_, at the
// index its ElementDisplay has in display_.
struct GaugeInstance::Runtime {
  const ElementInfo* info = nullptr;
  // Set for needles only; evaluate() uses it without a test in the needle case.
  std::unique_ptr<Calibration> calibration;
  std::vector<char> text;  // max_chars + 1 + guard
  bool shown = false;      // a value has been shown since install
  // What the element showed last, which is what a Freeze failure goes on showing.
  double last_value = 0, last_x = 0, last_y = 0;
  std::string last_text;
  double angle = 0;        // the needle's current angle (unwrapped on partial dials)
  bool placed = false;     // the needle has stood somewhere since install
  // Limits the overflow warning to one per element for the life of the instance; a new install
  // does not reset it.
  bool overflow_told = false;
};

// Fills runtime_ and display_ in the same loop so that index i means the same element in both. The
// Runtime entries point into the module's element list, so the module must outlive this instance.
// The host is attached and the services are put into the import entry here, before install() runs
// any of the module's routines.
GaugeInstance::GaugeInstance(Host& host, const ModuleFile& module) : host_(host), module_(module) {
  for (const ElementInfo& info : module_.elements()) {
    auto r = std::make_unique<Runtime>();
    r->info = &info;
    ElementDisplay d;
    d.index = info.index;
    d.parent = info.parent;
    d.kind = info.element->kind;
    d.resource = info.element->resource_id;
    if (d.kind == frame::ElementKind::Needle) {
      auto* n = reinterpret_cast<frame::NeedleElement*>(info.element);
      // The row angles are worked out once, seen from the needle's own position; changing the
      // table later does not move the needle's scale.
      r->calibration = std::make_unique<Calibration>(
          info.element->position, std::span<const frame::NonlinearityTable>(n->calibration, n->calibration_rows));
    }
    if (d.kind == frame::ElementKind::Icon) d.state.reset();
    runtime_.push_back(std::move(r));
    display_.push_back(d);
  }
  host_.attach(this);
  module_.imports().entries[0].services = Host::services();
}

// kill() comes before detach because it still runs module code under a CallScope of the host.
GaugeInstance::~GaugeInstance() {
  if (installed_) kill();
  host_.detach(this);
}

// Does nothing when already installed. The three routines run in this order, and installed_ is set
// only after all of them have returned.
void GaugeInstance::install(frame::HostParameter parameter) {
  if (installed_) return;
  CallScope scope(host_, this);
  const auto& lc = module_.gauge().lifecycle;
  lc.query();
  lc.install(parameter);
  lc.initialize();
  installed_ = true;
  // Header-version-700 gauges name their list; the host installs and registers it.
  if (module_.gauge().header_version == frame::HeaderVersion700 && module_.gauge().mouse_areas) {
    // attach_mouse_list() leaves mouse_list_ null when it rejects the list, so a rejected list is
    // never registered.
    attach_mouse_list(module_.gauge().mouse_areas, module_.background_size());
    mouse_registered_ = mouse_list_ != nullptr;
  }
}

void GaugeInstance::update() {
  CallScope scope(host_, this);
  // Cleared before the module runs, so that lookups_ holds the tokens of this update alone.
  lookups_.clear();
  module_.gauge().lifecycle.update();
}

void GaugeInstance::generate(frame::HostParameter parameter) {
  CallScope scope(host_, this);
  module_.gauge().lifecycle.generate(parameter);
}

void GaugeInstance::draw() {
  CallScope scope(host_, this);
  module_.gauge().lifecycle.draw();
}

void GaugeInstance::kill() {
  CallScope scope(host_, this);
  module_.gauge().lifecycle.kill();
  // The host registered this list itself in install(), so it also takes the registration back.
  // With other header versions the flag changes through service_mouse_register().
  if (module_.gauge().header_version == frame::HeaderVersion700) mouse_registered_ = false;
  installed_ = false;
  release();
}

// has_parameter tells a routine without a parameter from one given 0: "install" with 7 is logged
// as "install(7)", with 0 as "install(0)", and otherwise as the bare name.
void GaugeInstance::service_element_list(const char* routine, frame::HostParameter parameter, bool has_parameter) {
  std::string entry = routine;
  if (has_parameter) entry += "(" + std::to_string(parameter) + ")";
  append_bounded(service_log_, std::move(entry), ServiceLogKeep);
}

// Prepares the elements for a fresh start: clearing `shown` keeps a Freeze from holding a value of
// an earlier install, and clearing `placed` lets a needle jump to its first angle instead of
// turning there.
void GaugeInstance::service_install_elements() {
  for (auto& r : runtime_) {
    frame::ElementHeader* e = r->info->element;
    if (const Bitmap* b = module_.bitmap(e->resource_id)) e->loaded_size = {b->width, b->height};
    if (e->kind == frame::ElementKind::String) {
      auto* s = reinterpret_cast<frame::StringElement*>(e);
      // For max_chars 10 this is 27 bytes: 0 to 9 for the characters, 10 for the terminator, 11 to
      // 26 as guard.
      r->text.assign(s->max_chars + 1 + TextGuard, '\0');
      s->text = r->text.data();
    }
    r->shown = false;
    r->placed = false;
  }
}

// Takes the buffer pointer away from the module before the storage goes. The empty buffer is also
// how evaluate() knows that a string is not installed.
void GaugeInstance::service_kill_elements() {
  for (auto& r : runtime_) {
    frame::ElementHeader* e = r->info->element;
    if (e->kind == frame::ElementKind::String) reinterpret_cast<frame::StringElement*>(e)->text = nullptr;
    r->text.clear();
    r->text.shrink_to_fit();
  }
}

void GaugeInstance::service_update_elements() {
  if (in_update_) return;  // a module that updates from inside its own callbacks
  in_update_ = true;
  // Copy-assigning into the kept buffer reuses its storage on every update.
  previous_display_ = display_;
  for (size_t i = 0; i < runtime_.size(); ++i) evaluate(i);
  // Set after the loop, so that every needle in this update measures its step from the same
  // earlier time.
  last_update_time_s_ = host_.state().time_s;
  if (display_ != previous_display_) ++display_version_;
  in_update_ = false;
}

// Works out what element i shows. Variables are fetched and callbacks run even under a failure;
// the failure then replaces their result, so the module's own code keeps running while its display
// is frozen or zero.
void GaugeInstance::evaluate(size_t i) {
  Runtime& r = *runtime_[i];
  ElementDisplay& d = display_[i];
  frame::ElementHeader* e = r.info->element;
  // Version 610 callbacks for needles, strings and moving images take the variable or its number;
  // the others take the element. Icon callbacks take the element in either case.
  const bool v610 = module_.gauge().header_version == frame::HeaderVersion610;
  const VariableStore& vars = host_.state().variables;
  auto fetch = [&](frame::ModuleVar& var) {
    // Token 0 means that no variable is bound, and the value in the record is used as it stands.
    if (var.token != 0) vars.fetch(var);
  };
  const frame::FailureAction failure = strongest_failure(e, host_.state().failures);
  // Freeze needs something to hold: before the first evaluation after an install the computed
  // value is shown instead.
  const bool frozen = failure == frame::FailureAction::Freeze && r.shown;
  const bool zeroed = failure == frame::FailureAction::Zero;
  d.drawn = failure != frame::FailureAction::NoDraw;

  // The value an element shows after its failure action.
  auto shown_value = [&](double computed) {
    if (zeroed) return 0.0;
    if (frozen) return r.last_value;
    return computed;
  };

  switch (e->kind) {
    case frame::ElementKind::StaticImage:
      break;

    case frame::ElementKind::Needle: {
      auto* n = reinterpret_cast<frame::NeedleElement*>(e);
      fetch(n->variable);
      double value = number_of(n->variable);
      if (n->callback.element) value = v610 ? n->callback.module_var(&n->variable) : n->callback.element(e);
      const double shown = shown_value(value);
      double target = r.calibration->angle_for(shown);
      const bool full = r.calibration->full_circle();
      // Freezing holds the angle and not only the value, so a needle caught halfway through a turn
      // stops there rather than finishing it.
      if (frozen) target = r.angle;
      // The first placement, or a turning rate of 0, puts the needle on its target at once.
      if (!r.placed || n->turning_rate == 0) {
        r.angle = target;
      } else {
        // Degrees per second of host time, along the scale; a full-circle
        // hand goes the short way across the wrap.
        const double dt = std::max(0.0, host_.state().time_s - last_update_time_s_);
        const double step = double(n->turning_rate) * dt;
        // Adding 180 before the wrap and taking it off after gives a turn in [-180, 180). From 350
        // to 10 that is 20 degrees forward on a full circle, and with a rate of 6 over half a
        // second the hand moves 3, to 353. On a partial dial the same pair gives -340, back along
        // the scale, since the needle may not cross the gap.
        double delta = full ? Calibration::wrap_deg(target - r.angle + 180.0) - 180.0 : target - r.angle;
        delta = std::clamp(delta, -step, step);
        r.angle = full ? Calibration::wrap_deg(r.angle + delta) : r.angle + delta;
      }
      r.placed = true;
      d.value = shown;
      d.angle_deg = Calibration::wrap_deg(r.angle);
      r.last_value = shown;
      break;
    }

    case frame::ElementKind::Icon: {
      auto* icon = reinterpret_cast<frame::IconElement*>(e);
      fetch(icon->variable);
      double value = number_of(icon->variable);
      if (icon->callback.element) value = icon->callback.element(e);
      const double shown = shown_value(value);
      d.value = shown;
      // An icon shows the state whose index equals its value exactly; a value
      // that equals no index (negative, at or above the state count, between
      // two indices such as 1.5, or NaN) shows nothing. A gauge that wants a
      // fraction or a large number taken to a state converts it in its
      // callback.
      if (shown >= 0 && shown < double(icon->state_count) && shown == frame::whole_number(shown)) d.state = int(shown);
      else d.state.reset();
      r.last_value = shown;
      break;
    }

    case frame::ElementKind::String: {
      auto* s = reinterpret_cast<frame::StringElement*>(e);
      for (auto& var : s->variables) fetch(var);
      if (r.text.empty()) break;  // not installed
      // Clears the buffer, guard included, before each call, so that no old text remains and any
      // nonzero guard byte afterwards comes from this call. The element's pointer is set again
      // too, in case the module moved it. Without a callback the text is empty.
      auto run_callback = [&] {
        std::fill(r.text.begin(), r.text.end(), '\0');
        s->text = r.text.data();
        if (!s->callback.element) return 0.0;
        return v610 ? s->callback.value(number_of(s->variables[0])) : s->callback.element(e);
      };
      d.value = run_callback();
      if (zeroed) {
        // A zeroed string shows what its callback writes when its variables read 0.
        for (auto& var : s->variables) zero_var(var);
        d.value = run_callback();
      }
      const size_t limit = s->max_chars;
      // Looks only behind the terminator's place, at bytes the callback had no right to write.
      if (!r.overflow_told && std::any_of(r.text.begin() + long(limit) + 1, r.text.end(), [](char c) { return c != 0; })) {
        r.overflow_told = true;
        host_.warn(module_.path() + ": element " + std::to_string(d.index) + " wrote more than its " +
                   std::to_string(limit) + " characters");
      }
      // strnlen stops at the limit, so a text left without a terminator is cut there.
      std::string text(r.text.data(), strnlen(r.text.data(), limit));
      if (frozen) text = r.last_text;
      d.text = text;
      r.last_text = text;
      d.highlight.clear();
      const uint32_t selection = host_.state().selection;
      if (s->highlights && selection != 0) {
        // Ranges past the end of the text are cut at its last character.
        const int length = int(text.size());
        // The list ends at selection id 0, which is why a selection of 0 can stand for none.
        for (const frame::HighlightRange* h = s->highlights; h->selection_id != 0; ++h) {
          if (h->selection_id != selection) continue;
          // The cap keeps the conversion to int from turning a huge unsigned position negative. In
          // a text of 5 characters the range 3 to 9 becomes 3 to 4, and one that starts at 5 is
          // dropped.
          const int first = int(std::min<uint32_t>(h->first, 1u << 20));
          const int last = int(std::min<uint32_t>(h->last, 1u << 20));
          if (first >= length || last < first) continue;
          d.highlight.emplace_back(first, std::min(last, length - 1));
        }
      }
      break;
    }

    case frame::ElementKind::MovingImage: {
      auto* m = reinterpret_cast<frame::MovingImageElement*>(e);
      auto axis_value = [&](frame::MovingImageAxis& axis) {
        fetch(axis.variable);
        double value = number_of(axis.variable);
        if (axis.callback.element) value = v610 ? axis.callback.module_var(&axis.variable) : axis.callback.element(e);
        return value;
      };
      double x = axis_value(m->x), y = axis_value(m->y);
      if (zeroed) x = y = 0;
      else if (frozen) x = r.last_x, y = r.last_y;
      const Bitmap* strip = module_.bitmap(e->resource_id);
      // The window's bitmap is found at a fixed distance from the strip's resource id, and its
      // size sets how much of the strip is visible.
      const Bitmap* window = module_.bitmap(e->resource_id + frame::MovingImageMaskOffset);
      auto offset = [](const frame::MovingImageAxis& axis, double v, int strip_len, int window_len) {
        // The strip slides across its whole travel in proportion to the
        // value; an axis whose minimum equals its maximum does not move.
        if (!(axis.maximum != axis.minimum) || !std::isfinite(v)) return 0;
        // A strip no longer than its window has no travel and stays at 0.
        const double travel = std::max(0, strip_len - window_len);
        // With a range of 0 to 100, a strip of 300 and a window of 100, the value 25 gives t =
        // 0.25 of a travel of 200, an offset of 50. A range whose maximum is the smaller number
        // works as well, as both differences change sign.
        const double t = std::clamp((v - axis.minimum) / (axis.maximum - axis.minimum), 0.0, 1.0);
        return int(std::lround(t * travel));
      };
      d.x = x;
      d.y = y;
      // Without both bitmaps the offsets keep what they had.
      if (strip && window) {
        d.offset_x = offset(m->x, x, strip->width, window->width);
        d.offset_y = offset(m->y, y, strip->height, window->height);
      }
      r.last_x = x;
      r.last_y = y;
      break;
    }
  }
  r.shown = true;
}

// Attaches the list but leaves the registration flag as it is.
void GaugeInstance::service_mouse_install(frame::MouseArea* list, frame::Size size) {
  append_bounded(service_log_, std::string("mouse_list_install"), ServiceLogKeep);
  attach_mouse_list(list, size);
}

// Replaces the current list only when the module's check finds no problem. A rejected list also
// drops the one before it, so no areas remain to take clicks.
void GaugeInstance::attach_mouse_list(const frame::MouseArea* list, frame::Size size) {
  auto problems = module_.check_mouse_list(list);
  if (!problems.empty()) {
    host_.warn(module_.path() + ": " + problems.front() + "; its mouse areas are ignored");
    mouse_.clear();
    mouse_list_ = nullptr;
    return;
  }
  mouse_list_ = list;
  mouse_.set_list(list, size, module_.background_size());
}

void GaugeInstance::service_mouse_register(frame::MouseArea* list, bool on) {
  append_bounded(service_log_, std::string(on ? "mouse_list_register" : "mouse_list_unregister"), ServiceLogKeep);
  // Only the attached list can be registered or unregistered, so a module must install its list
  // first.
  if (list != mouse_list_) return;
  mouse_registered_ = on;
  // Ends the held press along with the registration, which also stops a repeat loop running in
  // hold().
  if (!on) release();
}

void GaugeInstance::service_lookup(frame::ModuleVar* var) {
  // The pointer comes from the module and fetch() writes through it, so it must lie, aligned and
  // whole, in the module's own writable data.
  if (!module_.writable(var, sizeof *var, alignof(frame::ModuleVar))) {
    host_.warn(module_.path() + ": looked up a variable record outside its own data; ignored");
    return;
  }
  host_.state().variables.fetch(*var);
  lookups_.push_back(var->token);
}

// Carries out an area's action: its function if it has one, otherwise its key event if that is not
// 0.
void GaugeInstance::act(int area) {
  // The list may have been replaced by a shorter one since the press.
  if (area < 0 || size_t(area) >= mouse_.areas().size()) return;
  const ResolvedArea& a = mouse_.areas()[size_t(area)];
  if (a.function) {
    CallScope scope(host_, this);
    frame::Point point{int32_t(held_.x()), int32_t(held_.y())};
    // The braces evaluate left to right, so the entry is read before the function runs. The
    // function may install another list and so replace the areas `a` refers to; nothing may read
    // `a` after the call.
    append_bounded(mouse_function_calls_, MouseFunctionCall{a.entry, a.function(&point, a.mouse_flags)}, MouseCallLogKeep);
    ++mouse_function_call_count_;
  } else if (a.key_event != 0) {
    // The host sends a child's key event with the value 0.
    host_.send_key_event(a.key_event, 0);
  }
}

void GaugeInstance::press(double x, double y, double now_s) {
  // An earlier press ends first, even when the new one hits nothing or clicks are not taken.
  release();
  if (!takes_clicks() || !held_.press(mouse_, x, y, now_s)) return;
  act(held_.target());
}

void GaugeInstance::hold(double now_s) {
  if (!takes_clicks()) return;
  // A release inside act() (the list unregistered) ends the repeats.
  while (held_.repeat_due(now_s)) act(held_.target());
}

void GaugeInstance::release() { held_.release(); }

// While the list is unregistered the gauge offers no help id, and likewise no cursor below, even
// though the areas are still attached.
uint32_t GaugeInstance::help_id_at(double x, double y) const { return mouse_registered_ ? mouse_.help_id_at(x, y) : 0; }

frame::Cursor GaugeInstance::cursor_at(double x, double y) const {
  return mouse_registered_ ? mouse_.cursor_at(x, y) : frame::Cursor::None;
}

}  // namespace panel
