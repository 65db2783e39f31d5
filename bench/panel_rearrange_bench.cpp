// What one step of the layout editor's drag costs the window beyond the edit
// itself: the running panel of the shipped layout (every gauge in its
// worker) arranged afresh with one gauge moved a pixel, and the frame drawn
// again, at the window's scale 1 and at 2.
//   rearrange_move     one gauge moved: its place and the background again
//   rearrange_resize   one gauge resized: its bitmaps prepared again too
#include <benchmark/benchmark.h>

#include "host/compose/panel_design.h"
#include "host/compose/panel_session.h"
#include "host/panel/layout.h"

namespace {

using namespace panel;

const std::string Shipped = PANEL_SOURCE_DIR "/panels/default_layout.toml";

PanelSessionOptions shipped(double scale) {
  PanelSessionOptions o;
  o.module_dir = PANEL_BUILT_MODULE_DIR;
  o.layout_path = Shipped;
  o.scale = scale;
  return o;
}

void rearrange(benchmark::State& state, bool resize) {
  PanelSession session(shipped(double(state.range(0))));
  Layout layout = load_layout(Shipped);
  GaugePlacement& moving = layout.gauges.at(10);
  const double x = moving.x, width = moving.width.value_or(100);
  int step = 0;
  for (auto _ : state) {
    ++step;
    if (resize) moving.width = width + step % 2;
    else moving.x = x + step % 2;
    session.view().rearrange(design_from_layout(layout));
    benchmark::DoNotOptimize(session.view().draw());
  }
}

void BM_RearrangeMove(benchmark::State& state) { rearrange(state, false); }
void BM_RearrangeResize(benchmark::State& state) { rearrange(state, true); }

BENCHMARK(BM_RearrangeMove)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RearrangeResize)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
