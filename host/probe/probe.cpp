/*
 * Runs one gauge module through a list of text actions and reports as JSON what it then shows. A
 * session opens or borrows the module, builds a host and installs the gauge on it, in this process
 * or through a worker when the options ask for containment. Some actions change the host's state
 * at once; others move time on in steps of dt_s_, which lasts until the next dt action. A step
 * advances the host before the gauge updates and draws, and the report reads the gauge's display
 * and the logs gathered on the way.
 */
#include "probe.h"

#include "host/input/tooltips.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/evaluate/bounded_log.h"

namespace panel {

namespace {


// Being noreturn, it lets callers carry on below a check as if it had passed; the switch in
// apply_state_action relies on this not to fall into its next case.
[[noreturn]] void bad(const std::string& action, const std::string& why) {
  throw ProbeError("action \"" + action + "\": " + why);
}

// Whole numbers in decimal or 0x hex, all of the text: digits only, no sign
// and no white space of any kind before or after.
bool parse_whole(const std::string& text, uint64_t max, uint64_t& out) {
  // strtoull would skip leading white space and accept a sign, so the first character must be a
  // digit.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex && !std::isxdigit(static_cast<unsigned char>(text[2]))) return false;
  // The base is given rather than left to strtoull, so a leading zero does not mean octal: 010 is
  // ten. `end` must reach the end of the text, which refuses 12abc.
  unsigned long long v = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

enum class NumberText { Ok, NotANumber, TooLarge };

// A 64-bit float in decimal (with exponent, inf or nan) or 0x hex, all of
// the text. Values too small for a normal double (1e-320) are kept as the
// subnormal or zero they round to; values too large to hold are refused.
NumberText parse_number(const std::string& text, double& out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return NumberText::NotANumber;
  uint64_t whole;
  // Hex goes through parse_whole, so it is limited to whole numbers of 64 bits; above 2^53 the
  // double may be a rounded value.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (!parse_whole(text, UINT64_MAX, whole)) return NumberText::NotANumber;
    out = double(whole);
    return NumberText::Ok;
  }
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return NumberText::NotANumber;
  // strtod can report ERANGE for tiny results too, so infinity tells overflow apart: 1e400 is
  // refused and 1e-320 kept. A written inf is not a range error and passes.
  if (errno == ERANGE && std::isinf(out)) return NumberText::TooLarge;
  return NumberText::Ok;
}

bool parse_number_ok(const std::string& text, double& out) { return parse_number(text, out) == NumberText::Ok; }

// Empty parts are kept, so "1,,2" gives three parts and empty text gives one empty part, which
// then fails to parse as a number.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

const char* kind_name(frame::ElementKind kind) {
  switch (kind) {
    case frame::ElementKind::StaticImage: return "static";
    case frame::ElementKind::Needle: return "needle";
    case frame::ElementKind::String: return "string";
    case frame::ElementKind::Icon: return "icon";
    case frame::ElementKind::MovingImage: return "moving";
  }
  return "unknown";
}

}  // namespace

ProbeSession::ProbeSession(const ProbeOptions& options) : options_(options) {
  const std::string dir = options.module_dir.empty() ? default_module_dir() : options.module_dir;
  const std::string path = resolve_module(options.module, dir);
  if (!options.contained) {
    auto file = open_tried_module(path);
    // The plain pointers are taken before the move; the object itself stays in place and
    // owned_module_ keeps it alive. file_ stays null in the contained case below, which is what
    // module() tests.
    file_ = file.get();
    record_ = file.get();
    owned_module_ = std::move(file);
    install(nullptr);
    return;
  }
  // The worker that describes the module runs its gauge.
  PendingModule pending(path, true);
  pending.wait();
  auto described = pending.take_module();
  if (!described) throw ModuleError(refusal_message(path, pending.problems()));
  record_ = described.get();
  owned_module_ = std::move(described);
  install(pending.take_worker());
}

// Borrows the caller's module: owned_module_ stays empty, so the module must outlive the session.
ProbeSession::ProbeSession(const ProbeOptions& options, const ModuleFile& module)
    : options_(options), record_(&module), file_(&module) {
  install(nullptr);
}

const ModuleFile& ProbeSession::module() const {
  if (!file_) throw std::logic_error("a contained probe never opens its module in this process");
  return *file_;
}

// Needs record_ set beforehand, and file_ too when the gauge is to run in this process. The host
// is made first because the gauge is built on it.
void ProbeSession::install(std::unique_ptr<contain::ModuleWorker> worker) {
  host_ = std::make_unique<Host>(options_.systems ? with_panel_behaviour(make_simulated_aircraft()) : std::make_unique<NoSystems>());
  // Set before the gauge is installed, so key events performed during installation are logged too.
  host_->on_key_event = [this](const KeyEvent& k) { append_bounded(key_events_, k, Host::KeyEventLogKeep); };
  if (options_.contained) {
    auto c = worker ? std::make_unique<ContainedGauge>(*host_, *record_, std::move(worker))
                    : std::make_unique<ContainedGauge>(*host_, *record_);
    contained_ = c.get();
    gauge_ = std::move(c);
  } else {
    auto instance = std::make_unique<GaugeInstance>(*host_, *file_);
    instance_ = instance.get();
    gauge_ = std::move(instance);
  }
  gauge_->install();
}

ProbeSession::~ProbeSession() {
  // This body runs before any member is destroyed, so the host and the module still exist while
  // the gauge is killed.
  if (gauge_ && gauge_->installed()) gauge_->kill();
}

// The host moves first, so the gauge works from the new time. During a hold the gauge is told of
// the held button before it updates.
void ProbeSession::step() {
  host_->advance(dt_s_);
  if (holding_) gauge_->hold(host_->state().time_s);
  gauge_->update();
  gauge_->draw();
}

// Returns false for a verb it does not know, so that run can try its own; a known verb with a bad
// argument throws instead. Without a colon the argument is empty text.
bool apply_state_action(HostState& state, const std::string& action) {
  const size_t colon = action.find(':');
  const std::string verb = action.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : action.substr(colon + 1);
  uint64_t whole = 0;
  double number = 0;
  if (verb == "set") {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) bad(action, "expected set:TOKEN=VALUE");
    if (!parse_whole(arg.substr(0, eq), UINT32_MAX, whole) || whole == 0) bad(action, "TOKEN must be a whole number from 1 to 4294967295");
    const uint32_t token = uint32_t(whole);
    const std::string value = arg.substr(eq + 1);
    // The variable's type decides how the text is read: 1.5 is refused for an integer token, which
    // takes raw 32 bits, and stored as a float for others.
    if (state.variables.type_of(token) == VarType::Integer) {
      if (!parse_whole(value, UINT32_MAX, whole)) bad(action, "token " + std::to_string(token) + " takes a raw 32-bit value (decimal or 0x hex)");
      state.variables.set_raw(token, uint32_t(whole));
    } else {
      switch (parse_number(value, number)) {
        case NumberText::Ok: break;
        case NumberText::NotANumber: bad(action, "VALUE must be a number (decimal or 0x hex)");
        case NumberText::TooLarge: bad(action, "VALUE lies beyond the range of a 64-bit float (about 1.8e308)");
      }
      state.variables.set(token, number);
    }
  } else if (verb == "fail" || verb == "repair") {
    // 0 is refused as a failure key but accepted by select below, where it means no selection.
    if (!parse_whole(arg, UINT32_MAX, whole) || whole == 0) bad(action, "KEY must be a whole number from 1 to 4294967295");
    if (verb == "fail") state.failures.insert(uint32_t(whole));
    else state.failures.erase(uint32_t(whole));
  } else if (verb == "select") {
    if (!parse_whole(arg, UINT32_MAX, whole)) bad(action, "ID must be a whole number (0 = none)");
    state.selection = uint32_t(whole);
  } else {
    return false;
  }
  return true;
}

void ProbeSession::run(const std::string& action) {
  const size_t colon = action.find(':');
  const std::string verb = action.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : action.substr(colon + 1);
  const bool has_arg = colon != std::string::npos;
  double number = 0;
  if (apply_state_action(host_->state(), action)) {
    return;
  } else if (verb == "update") {
    // A bare "update" is one step and "update:0" none. "update:" with nothing after the colon is
    // refused, since has_arg is set and empty text is no number.
    uint64_t count = 1;
    if (has_arg && !parse_whole(arg, options_.max_steps, count))
      bad(action, "N must be a whole number from 0 to " + std::to_string(options_.max_steps));
    for (uint64_t i = 0; i < count; ++i) step();
  } else if (verb == "dt") {
    // The negated comparison also refuses nan, and the upper bound refuses inf; parse_number lets
    // both through.
    if (!parse_number_ok(arg, number) || !(number > 0) || number > 3600) bad(action, "SECONDS must be a number above 0 and at most 3600");
    dt_s_ = number;
  } else if (verb == "click" || verb == "hold") {
    auto parts = split(arg, ',');
    const size_t wanted = verb == "click" ? 2 : 3;
    double v[3] = {0, 0, 0};
    bool ok = parts.size() == wanted;
    // Runs only when the count of parts is right, so v is not overrun, and stops at the first part
    // that is not a finite number.
    for (size_t i = 0; ok && i < wanted; ++i) ok = parse_number_ok(parts[i], v[i]) && std::isfinite(v[i]);
    if (!ok) bad(action, verb == "click" ? "expected click:X,Y" : "expected hold:X,Y,SECONDS");
    if (verb == "click") {
      gauge_->press(v[0], v[1]);
      gauge_->release();
    } else {
      if (v[2] < 0 || v[2] > 3600) bad(action, "SECONDS must be from 0 to 3600");
      // A long hold at a short step would run for hours: held to the same
      // count of steps as an update.
      const double held_steps = std::round(v[2] / dt_s_);
      // Tested before the press, so a refused hold leaves no button down. A very small dt_s_ can
      // make the quotient infinite, which is refused here before the cast to long.
      if (!(held_steps <= double(options_.max_steps))) {
        char why[160];
        std::snprintf(why, sizeof why, "a hold of %g s in steps of %g s is more than %llu steps", v[2], dt_s_,
                      static_cast<unsigned long long>(options_.max_steps));
        bad(action, why);
      }
      gauge_->press(v[0], v[1]);
      holding_ = true;
      // The count was rounded to the nearest step: 1 s in steps of 0.3 s is 3.33, so 3 steps. A
      // hold of 0 s takes none and acts like a click.
      const long steps = long(held_steps);
      for (long i = 0; i < steps; ++i) step();
      holding_ = false;
      gauge_->release();
    }
  } else {
    bad(action, "unknown action (set, fail, repair, select, update, dt, click, hold)");
  }
}

void ProbeSession::run_all() {
  // With no actions the gauge is still stepped once, so the report describes a gauge that has been
  // asked to update and draw.
  if (options_.actions.empty()) {
    step();
    return;
  }
  for (const std::string& a : options_.actions) run(a);
}

// Which fields appear depends on the kind, so a reader should look at "kind" first. ordered_json
// keeps the order of insertion, which places "resource" before "drawn".
nlohmann::ordered_json element_json(const ElementDisplay& d) {
  nlohmann::ordered_json e = {{"index", d.index}, {"parent", d.parent}, {"kind", kind_name(d.kind)}};
  if (d.kind == frame::ElementKind::StaticImage) e["resource"] = d.resource;
  e["drawn"] = d.drawn;
  switch (d.kind) {
    case frame::ElementKind::StaticImage: break;
    case frame::ElementKind::Needle:
      e["value"] = d.value;
      e["angle"] = d.angle_deg;
      break;
    case frame::ElementKind::String: {
      e["text"] = d.text;
      auto ranges = nlohmann::ordered_json::array();
      for (auto [first, last] : d.highlight) ranges.push_back({first, last});
      e["highlight"] = ranges;
      break;
    }
    case frame::ElementKind::Icon:
      // An icon without a state is written as null, so the key is present either way.
      e["state"] = d.state ? nlohmann::ordered_json(*d.state) : nlohmann::ordered_json(nullptr);
      break;
    case frame::ElementKind::MovingImage:
      e["x"] = d.x;
      e["y"] = d.y;
      e["offset"] = {d.offset_x, d.offset_y};
      break;
  }
  return e;
}

// Plain json sorts its keys by name, so the order built up in report is lost here.
nlohmann::json ProbeSession::json() const { return nlohmann::json(report()); }

nlohmann::ordered_json ProbeSession::report() const {
  const ModuleRecord& m = *record_;
  const frame::Size size = m.background_size();
  nlohmann::ordered_json out = {{"module", m.name()},
                        {"gauge", m.gauge_name()},
                        {"header_version", m.header_version()},
                        {"default_width_mm", m.default_width_mm()},
                        {"size", {size.width, size.height}}};
  auto elements = nlohmann::ordered_json::array();
  for (const ElementDisplay& d : gauge_->display()) elements.push_back(element_json(d));
  out["elements"] = elements;
  auto events = nlohmann::ordered_json::array();
  // The latest of each log, as many as the host keeps at least: the same
  // count however long the probe ran.
  const size_t first_event = key_events_.size() - std::min(key_events_.size(), Host::KeyEventLogKeep);
  for (size_t i = first_event; i < key_events_.size(); ++i) events.push_back({{"id", key_events_[i].id}, {"value", key_events_[i].value}});
  out["key_events"] = events;
  // Key events beyond what the host performs in one call, when there were any.
  if (host_->key_events_dropped() > 0) out["key_events_dropped"] = host_->key_events_dropped();
  auto calls = nlohmann::ordered_json::array();
  const std::vector<MouseFunctionCall>& called = gauge_->mouse_function_calls();
  // The min keeps the unsigned subtraction from wrapping: with 10 calls and a limit of 4 the loop
  // would start at 6, with 3 calls at 0.
  for (size_t i = called.size() - std::min(called.size(), GaugeInstance::MouseCallLogKeep); i < called.size(); ++i)
    calls.push_back({{"area", called[i].entry}, {"returned", called[i].returned}});
  out["mouse_functions"] = calls;
  out["lookups"] = gauge_->lookups();
  // What each area with a help id shows while the pointer rests on it: the
  // module's own text for the id, else the host's ("" for none).
  auto tooltips = nlohmann::ordered_json::array();
  for (const ResolvedArea& a : gauge_->mouse().areas())
    if (a.help_id != 0) tooltips.push_back({{"area", a.entry}, {"help_id", a.help_id}, {"text", tooltip_text(a.help_id, m)}});
  out["tooltips"] = tooltips;
  if (gauge_->failed()) {
    out["failure"] = gauge_->failure();
    // contained_ is null when the gauge runs in this process, and the report then gives "failure"
    // without "stopped".
    if (contained_) out["stopped"] = {{"routine", contained_->stopped_routine()}, {"cause", contained_->stopped_cause()}};
  }
  return out;
}

// The JSON is complete before the session's destructor kills the gauge. A refused module or action
// throws, so there is no partial report.
nlohmann::json run_probe(const ProbeOptions& options) {
  ProbeSession session(options);
  session.run_all();
  return session.json();
}

}  // namespace panel
