// Hostile values on every built module: for each module file in the module
// folder, the tokens the gauge reads and the failure keys its elements list
// are found from the file itself (tests/hostile_tokens.h); then, round after
// round, some or all of those tokens are set to hostile values (NaNs with
// any payload, infinities, the largest and smallest magnitudes, subnormals,
// negative numbers, whole-number boundaries, random bits in integer-typed and
// binary-coded-decimal tokens), and the gauge is updated, drawn through the
// real renderer, clicked on its mouse areas (held, too), and failed and
// repaired. After every update what the gauge shows must be defined: needles
// at a finite angle in [0, 360), texts within their declared length, icons at
// a state they have, moving images at finite axis values. Built under the
// sanitizers, any report ends the run.
//
//   hostile_values_driver [--values N] [--seed S] [--module NAME]... [--modules DIR]
//
// Each module draws from its own generator, seeded from the seed and the
// module's name, so one module's run is replayed exactly by naming it with the
// same seed and count. Exit status 0 when every gauge stayed defined, 1 when
// one did not (the round and the values that did it are printed), 2 on bad
// arguments.
#include <cairo.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/draw/renderer.h"
#include "host/probe/probe.h"
#include "host/sanitizer_suppressions.h"
#include "tests/hostile_tokens.h"

namespace {

using namespace panel;

using Rng = std::mt19937_64;

uint64_t module_seed(uint64_t seed, const std::string& name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the name, then mixed with the seed
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h ^ (seed * 0x9E3779B97F4A7C15ull);
}

double pick(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
uint64_t below(Rng& rng, uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(rng); }

// A hostile number: each class of trouble as likely as the next, and plain
// values among them so that the gauge also moves through its ordinary range.
double hostile_number(Rng& rng) {
  using L = std::numeric_limits<double>;
  const double sign = below(rng, 2) ? -1.0 : 1.0;
  switch (below(rng, 12)) {
    case 0: return below(rng, 2) ? L::quiet_NaN() : -L::quiet_NaN();
    case 1: {  // a NaN with any payload, quiet or signalling, either sign
      const uint64_t payload = (rng() & 0x000FFFFFFFFFFFFFull) | 1;
      return std::bit_cast<double>((rng() & 0x8000000000000000ull) | 0x7FF0000000000000ull | payload);
    }
    case 2: return sign * L::infinity();
    case 3: {  // the extremes of the type
      const double ends[] = {L::max(), L::min(), L::denorm_min(), L::epsilon(), 0.0};
      return sign * ends[below(rng, std::size(ends))];
    }
    case 4: return std::bit_cast<double>((rng() & 0x800FFFFFFFFFFFFFull) | 1);  // a subnormal
    case 5: return sign * std::pow(10.0, pick(rng, 9, 308.25));                 // huge
    case 6: return sign * std::pow(10.0, -pick(rng, 9, 300));                   // tiny
    case 7: {  // whole-number boundaries of the integer types, and halves beside them
      const double edges[] = {2147483647.0, 2147483648.0, 4294967295.0, 4294967296.0, 9007199254740992.0,
                              9223372036854775807.0, 18446744073709551615.0, 65535.0, 65536.0, 32768.0};
      const double offsets[] = {0.0, 0.5, -0.5, 1.0, -1.0};
      return sign * (edges[below(rng, std::size(edges))] + offsets[below(rng, std::size(offsets))]);
    }
    case 8: return std::bit_cast<double>(rng());  // any bits at all
    case 9: return -pick(rng, 0, 100000);          // negative where a gauge expects none
    case 10: return pick(rng, -2000, 2000);
    default: return pick(rng, -2, 2);
  }
}

// A hostile raw value for an integer-typed (binary-coded-decimal) token.
uint32_t hostile_raw(Rng& rng) {
  switch (below(rng, 6)) {
    case 0: return uint32_t(rng());  // any bits
    case 1: {                        // good binary-coded decimal
      uint32_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 4) | uint32_t(below(rng, 10));
      return v;
    }
    case 2: {  // decimal digits with one nibble of 0xA to 0xF among them
      uint32_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 4) | uint32_t(below(rng, 10));
      const int at = int(below(rng, 8)) * 4;
      return (v & ~(0xFu << at)) | (uint32_t(10 + below(rng, 6)) << at);
    }
    case 3: return 1u << below(rng, 32);
    case 4: {
      const uint32_t ends[] = {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x99999999u, 0xAAAAAAAAu, 0x0000FFFFu};
      return ends[below(rng, std::size(ends))];
    }
    default: return test::hostile_raw_values()[below(rng, test::hostile_raw_values().size())];
  }
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string token_list(const std::vector<uint32_t>& tokens) {
  std::string out = "[";
  for (size_t i = 0; i < tokens.size(); ++i) out += (i ? ", " : "") + std::to_string(tokens[i]);
  return out + "]";
}

struct Figures {
  uint64_t values = 0, rounds = 0, updates = 0, draws = 0, clicks = 0, holds = 0, failure_changes = 0;
  std::vector<std::string> problems;
};

class ModuleRun {
 public:
  ModuleRun(const std::string& module, const std::string& module_dir, uint64_t seed)
      : session_({.module = module, .module_dir = module_dir}), rng_(module_seed(seed, module)) {
    session_.run("update");
    ++figures_.updates;
    tokens_ = test::tokens_read(session_);
    failure_keys_ = test::failure_keys_listed(session_.module());
    renderer_ = std::make_unique<GaugeRenderer>(session_.module(), 1.0);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, renderer_->width_px()),
                                          std::max(1, renderer_->height_px()));
  }
  ~ModuleRun() {
    if (surface_) cairo_surface_destroy(surface_);
  }

  const std::vector<uint32_t>& tokens() const { return tokens_; }
  const std::vector<uint32_t>& failure_keys() const { return failure_keys_; }
  const Figures& figures() const { return figures_; }

  void run(uint64_t values) {
    while (figures_.values < values && figures_.problems.empty()) round();
  }

 private:
  void set_hostile(uint32_t token) {
    VariableStore& vars = session_.host().state().variables;
    std::string what;
    if (vars.type_of(token) == VarType::Integer && below(rng_, 8) != 0) {
      const uint32_t raw = hostile_raw(rng_);
      vars.set_raw(token, raw);
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%08" PRIX32, raw);
      what = buf;
    } else {
      // An integer-typed token set from a number goes through the host's own conversion.
      const double v = hostile_number(rng_);
      vars.set(token, v);
      what = number_text(v);
    }
    last_values_ += (last_values_.empty() ? "" : ", ") + std::to_string(token) + "=" + what;
    ++figures_.values;
  }

  void set_values() {
    last_values_.clear();
    if (tokens_.empty()) return;
    switch (below(rng_, 8)) {
      case 0:
      case 1:
      case 2:  // every token at once
        for (uint32_t t : tokens_) set_hostile(t);
        break;
      case 3:
      case 4:  // one token, the others as they were
        set_hostile(tokens_[below(rng_, tokens_.size())]);
        break;
      case 5:  // one token, the others at 0
        for (uint32_t t : tokens_) session_.host().state().variables.set_raw(t, 0);
        set_hostile(tokens_[below(rng_, tokens_.size())]);
        break;
      default:  // some of them
        for (uint32_t t : tokens_)
          if (below(rng_, 2)) set_hostile(t);
        break;
    }
  }

  void act(const std::string& action) {
    last_actions_ += (last_actions_.empty() ? "" : " ") + action;
    session_.run(action);
  }

  // A point on one of the gauge's mouse areas, or now and then anywhere
  // about the gauge, its edges and beyond included.
  void click() {
    const auto& areas = session_.gauge().mouse().areas();
    const frame::Size size = session_.module().background_size();
    double x, y;
    if (!areas.empty() && below(rng_, 8) != 0) {
      const ResolvedArea& a = areas[below(rng_, areas.size())];
      x = a.x + pick(rng_, 0, 1) * a.width;
      y = a.y + pick(rng_, 0, 1) * a.height;
    } else {
      x = pick(rng_, -2, size.width + 2);
      y = pick(rng_, -2, size.height + 2);
    }
    // Held for a few updates (long enough to repeat at the usual time step).
    const uint64_t steps = std::min<uint64_t>(1 + below(rng_, 30), uint64_t(3600 / dt_s_));
    if (steps > 0 && below(rng_, 4) == 0) {
      act("hold:" + number_text(x) + "," + number_text(y) + "," + number_text(double(steps) * dt_s_));
      figures_.updates += steps;
      ++figures_.holds;
    } else {
      act("click:" + number_text(x) + "," + number_text(y));
      ++figures_.clicks;
    }
  }

  void change_failure() {
    std::set<uint32_t>& active = session_.host().state().failures;
    // Mostly the keys the gauge lists; sometimes a key it does not know.
    const uint32_t key = !failure_keys_.empty() && below(rng_, 4) != 0
                             ? failure_keys_[below(rng_, failure_keys_.size())]
                             : uint32_t(1 + below(rng_, 64));
    act((active.count(key) ? "repair:" : "fail:") + std::to_string(key));
    ++figures_.failure_changes;
  }

  void change_time_step() {
    const double steps[] = {DefaultUpdateInterval_s, 1e-9, 0.001, 0.5, 5.0, 3600.0};
    dt_s_ = below(rng_, 2) ? steps[below(rng_, std::size(steps))] : pick(rng_, 1e-6, 2);
    act("dt:" + number_text(dt_s_));
  }

  void draw() {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    renderer_->draw(cr, session_.gauge().display(), below(rng_, 2) ? Lighting::Day : Lighting::Night);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
      figures_.problems.push_back(std::string("drawing: ") + cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    ++figures_.draws;
  }

  void check(const char* after) {
    for (const std::string& p : test::display_problems(session_))
      figures_.problems.push_back("round " + std::to_string(figures_.rounds) + ", after " + after + " (values " +
                                  last_values_ + "; actions " + last_actions_ + "): " + p);
  }

  void round() {
    ++figures_.rounds;
    last_actions_.clear();
    set_values();
    if (below(rng_, 16) == 0) change_failure();
    if (below(rng_, 64) == 0) act("select:" + std::to_string(below(rng_, 3) ? below(rng_, 8) : uint32_t(rng_())));
    if (below(rng_, 128) == 0) change_time_step();
    const uint64_t updates = 1 + below(rng_, 3);
    act("update:" + std::to_string(updates));
    figures_.updates += updates;
    check("the updates");
    if (below(rng_, 16) == 0) {
      click();
      check("a click");
    }
    if (below(rng_, 4) == 0) draw();
    // New lookups (a callback reading another token in another mode) join the set.
    for (uint32_t t : session_.gauge().lookups()) test::add_token(tokens_, t);
  }

  ProbeSession session_;
  Rng rng_;
  std::vector<uint32_t> tokens_;
  std::vector<uint32_t> failure_keys_;
  std::unique_ptr<GaugeRenderer> renderer_;
  cairo_surface_t* surface_ = nullptr;
  double dt_s_ = DefaultUpdateInterval_s;
  std::string last_values_, last_actions_;
  Figures figures_;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Hostile values on every token of every built gauge module"};
  uint64_t values = 1000000;
  uint64_t seed = 13;
  std::vector<std::string> modules;
  std::string module_dir;
  app.add_option("--values", values, "Hostile values set per module (default 1000000)")->check(CLI::Range(uint64_t(1), uint64_t(1) << 40));
  app.add_option("--seed", seed, "Seed of the generators (default 13)");
  app.add_option("--module", modules, "Only this module (a deliverable's name; may be given again)");
  app.add_option("--modules", module_dir, "Folder of the module files (default: the modules this build made)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "hostile_values_driver: %s\n", e.what());
    return 2;
  }
  if (module_dir.empty()) {
    const char* env = std::getenv("PANEL_MODULE_DIR");
    module_dir = env && *env ? env : PANEL_BUILT_MODULE_DIR;
  }
  if (modules.empty())
    for (const std::string& path : find_module_files(module_dir))
      modules.push_back(std::filesystem::path(path).stem().string());
  if (modules.empty()) {
    std::fprintf(stderr, "hostile_values_driver: %s: no module files\n", module_dir.c_str());
    return 2;
  }

  std::printf("hostile values: seed %" PRIu64 ", %" PRIu64 " values per module, %zu modules from %s\n", seed, values,
              modules.size(), module_dir.c_str());
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  Figures total;
  int failed = 0;
  for (const std::string& name : modules) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<ModuleRun> run;
    try {
      run = std::make_unique<ModuleRun>(name, module_dir, seed);
    } catch (const std::exception& e) {
      std::printf("%s: FAILED to load: %s\n", name.c_str(), e.what());
      ++failed;
      continue;
    }
    try {
      run->run(values);
    } catch (const std::exception& e) {
      std::printf("%s: FAILED: %s\n", name.c_str(), e.what());
      ++failed;
      continue;
    }
    const Figures& f = run->figures();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: tokens %s, failure keys %s: %" PRIu64 " values in %" PRIu64 " rounds, %" PRIu64 " updates, %" PRIu64
                " draws, %" PRIu64 " clicks, %" PRIu64 " holds, %" PRIu64 " failure changes, %.1f s: %s\n",
                name.c_str(), token_list(run->tokens()).c_str(), token_list(run->failure_keys()).c_str(), f.values,
                f.rounds, f.updates, f.draws, f.clicks, f.holds, f.failure_changes, s, f.problems.empty() ? "ok" : "FAILED");
    for (size_t i = 0; i < f.problems.size() && i < 5; ++i) std::printf("  %s\n", f.problems[i].c_str());
    if (!f.problems.empty()) {
      std::printf("  replay: hostile_values_driver --module %s --seed %" PRIu64 " --values %" PRIu64 "\n", name.c_str(), seed,
                  values);
      ++failed;
    }
    std::fflush(stdout);
    total.values += f.values;
    total.updates += f.updates;
    total.draws += f.draws;
    total.clicks += f.clicks + f.holds;
    total.failure_changes += f.failure_changes;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("hostile values: %zu modules, %" PRIu64 " values, %" PRIu64 " updates, %" PRIu64 " draws, %" PRIu64
              " clicks, %" PRIu64 " failure changes in %.1f s: %s\n",
              modules.size(), total.values, total.updates, total.draws, total.clicks, total.failure_changes, s,
              failed ? "FAILED" : "every gauge stayed defined");
  return failed ? 1 : 0;
}
