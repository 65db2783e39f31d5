// The panel's cost per frame, at scale 1 and 3, each gauge in a worker
// process of its own (contained, the second argument 1) and all in this
// process (0), measured against a plain copy of a frame buffer of the same
// size in the same run:
//   update      one update of every gauge
//   full_draw   drawing the whole panel afresh
//   demo_frame  one step of the demo flight (host time, the aircraft, the
//               scenario, the gauges) and drawing only what changed; the
//               flight loops, so the average covers all of it
//   demo_frame_and_browser  the demo frame with a second picture of the
//               same panel drawn too (the radio and autopilot panels at
//               scale 2, as a browser beside the window would show them)
//   memcpy      copying the frame buffer once
//   response    what the host does with every gauge's response of one
//               update before using it: copy it, read it and check it
//               against the element descriptions
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "host/compose/panel_session.h"
#include "host/contain/protocol.h"
#include "host/probe/probe.h"
#include "host/sanitizer_suppressions.h"

namespace {

using namespace panel;

struct Bench {
  std::unique_ptr<PanelSession> session;
  PanelView* view = nullptr;
  Bench(double scale, bool contained) {
    const char* dir = std::getenv("PANEL_MODULE_DIR");
    PanelSessionOptions o;
    o.module_dir = dir ? dir : PANEL_BUILT_MODULE_DIR;
    o.layout_path = PANEL_SOURCE_DIR "/panels/default_layout.toml";
    o.scenario_path = PANEL_SOURCE_DIR "/panels/demo_flight.toml";
    o.scale = scale;
    o.contained = contained;
    session = std::make_unique<PanelSession>(o);
    view = &session->view();
    view->update();
    view->draw(true);
  }
};

double scale_of(const benchmark::State& state) { return double(state.range(0)); }

Bench& bench(const benchmark::State& state) {
  static std::map<std::pair<double, bool>, std::unique_ptr<Bench>> benches;
  const double scale = scale_of(state);
  const bool contained = state.range(1) != 0;
  auto& b = benches[{scale, contained}];
  if (!b) b = std::make_unique<Bench>(scale, contained);
  return *b;
}

void BM_Update(benchmark::State& state) {
  Bench& b = bench(state);
  for (auto _ : state) b.view->update();
}

void BM_FullDraw(benchmark::State& state) {
  Bench& b = bench(state);
  for (auto _ : state) b.view->draw(true);
}

void BM_DemoFrame(benchmark::State& state) {
  Bench& b = bench(state);
  for (auto _ : state) {
    b.session->step(DefaultUpdateInterval_s);
    b.view->draw();
  }
}

void BM_DemoFrameAndBrowser(benchmark::State& state) {
  Bench& b = bench(state);
  PanelPicture radios(b.view->panel(), {.scale = 2, .gauges = {"radio_panel", "autopilot_panel"}});
  radios.draw();
  for (auto _ : state) {
    b.session->step(DefaultUpdateInterval_s);
    b.view->draw();
    radios.draw();
  }
}

void BM_Memcpy(benchmark::State& state) {
  Bench& b = bench(state);
  const size_t bytes = size_t(b.view->frame_width()) * size_t(b.view->frame_height()) * 4;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Response(benchmark::State& state) {
  Bench& b = bench(state);
  // Every gauge's response as its worker would hand it back after an update.
  std::vector<std::string> responses;
  std::vector<const std::vector<ElementDescription>*> descriptions;
  for (const auto& p : b.view->gauges()) {
    GaugeOutputs o;
    o.display = p->gauge->display();
    o.lookups = p->gauge->lookups();
    o.mouse_areas = p->gauge->mouse().areas();
    responses.emplace_back();
    write_outputs(responses.back(), o);
    descriptions.push_back(&p->module->descriptions());
  }
  std::string copy;
  GaugeOutputs read;
  for (auto _ : state) {
    for (size_t i = 0; i < responses.size(); ++i) {
      copy.assign(responses[i]);
      if (!read_outputs(copy, read) || !contain::check_outputs(read, *descriptions[i]).empty()) state.SkipWithError("bad");
    }
  }
}

// Arguments: scale, contained.
BENCHMARK(BM_Update)->Args({1, 0})->Args({1, 1})->Args({3, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullDraw)->Args({1, 1})->Args({3, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrame)->Args({1, 0})->Args({1, 1})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrameAndBrowser)->Args({1, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Args({1, 0})->Args({3, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Response)->Args({1, 0})->Unit(benchmark::kMicrosecond);

// Prints each measurement as a multiple of the memcpy at the same scale.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* scale : {"1", "3"}) {
      const double copy = times_["BM_Memcpy/" + std::string(scale) + "/0"];
      if (copy <= 0) continue;
      std::printf("scale %s, contained:", scale);
      for (const char* name : {"BM_Update", "BM_FullDraw", "BM_DemoFrame"})
        std::printf("  %s %.2fx memcpy", name + 3, times_[std::string(name) + "/" + scale + "/1"] / copy);
      const double alone = times_["BM_DemoFrame/" + std::string(scale) + "/0"];
      if (alone > 0)
        std::printf("  demo frame contained %.2fx in process", times_["BM_DemoFrame/" + std::string(scale) + "/1"] / alone);
      std::printf("\n");
    }
    const double demo3 = times_["BM_DemoFrame/3/1"], copy3 = times_["BM_Memcpy/3/0"];
    if (demo3 > 0 && copy3 > 0) std::printf("demo frame, contained, scale 3: %.2fx memcpy (target within 0.5x)\n", demo3 / copy3);
    // The containment's own targets: a whole-panel update under 500 us, the
    // demo frame at scale 1 within twice its cost in process.
    std::printf("update, contained, scale 1: %.0f us (target under 500)\n", times_["BM_Update/1/1"]);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
