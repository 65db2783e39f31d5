// The logs the host keeps for tests, the probe and the inspector (the
// services a gauge called, what its mouse functions returned, the key events
// sent) must not grow with flight time: a panel runs for days. Each keeps its
// most recent entries, at least `keep` of them and never more than twice
// that; the oldest are dropped in one step, so appending stays cheap.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace panel {

template <typename T>
void append_bounded(std::vector<T>& log, T entry, size_t keep) {
  if (keep > 0 && log.size() >= 2 * keep) log.erase(log.begin(), log.end() - std::ptrdiff_t(keep - 1));
  log.push_back(std::move(entry));
}

}  // namespace panel
