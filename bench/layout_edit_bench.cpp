// The layout editor's cost on the shipped layout, for a window that edits
// while it draws: every edit is read again by the layout reader and checked
// against toml++ before it is taken, so it must stay well within a frame.
//   open        reading and checking the file
//   drag_step   one step of dragging one gauge (the window's pointer motion)
//   nudge_all   one nudge of all 31 gauges at once (62 values)
//   undo_redo   an undo and a redo of one edit
#include <benchmark/benchmark.h>

#include "host/panel/layout_editing.h"

namespace {

using namespace panel;

const std::string Shipped = PANEL_SOURCE_DIR "/panels/default_layout.toml";

LayoutEditing shipped() { return LayoutEditing(LayoutDocument::open(Shipped), {}); }

void BM_Open(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LayoutDocument::open(Shipped));
}

void BM_DragStep(benchmark::State& state) {
  LayoutEditing e = shipped();
  e.select({ItemKind::Gauge, 10});
  int step = 0;
  for (auto _ : state) {
    const EditResult r = e.drag_move(double(step++ % 40), 0, Snapping{});
    if (!r.made()) state.SkipWithError(r.refused.c_str());
  }
}

void BM_NudgeAll(benchmark::State& state) {
  LayoutEditing e = shipped();
  for (size_t i = 0; i < e.layout().gauges.size(); ++i) e.toggle({ItemKind::Gauge, i});
  double d = 1;
  for (auto _ : state) {
    const EditResult r = e.nudge(0, d);
    if (!r.made()) state.SkipWithError(r.refused.c_str());
    d = -d;
  }
}

void BM_UndoRedo(benchmark::State& state) {
  LayoutEditing e = shipped();
  e.select({ItemKind::Gauge, 0});
  e.nudge(1, 0);
  for (auto _ : state) {
    e.undo();
    e.redo();
  }
}

}  // namespace

BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NudgeAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
