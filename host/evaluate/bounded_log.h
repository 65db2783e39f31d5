// The logs the host keeps for tests, the probe and the inspector (the
// services a gauge called, what its mouse functions returned, the key events
// sent) must not grow with flight time: a panel runs for days. Each keeps its
// most recent entries, at least `keep` of them and never more than twice
// that; the oldest are dropped in one step, so appending stays cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace panel {

template <typename T>
void append_bounded(std::vector<T>& log, T entry, size_t keep) {
  if (keep > 0 && log.size() >= 2 * keep) log.erase(log.begin(), log.end() - std::ptrdiff_t(keep - 1));
  log.push_back(std::move(entry));
}


// What a module said, made fit for a terminal and a log: printable UTF-8
// stays, escapes and every other control character, invalid UTF-8 and the
// characters that reorder or hide text are shown escaped (\e, \r, \x7f,
// \u202e), and the whole is cut to at most `max_bytes` bytes (ending
// "..."). What it gives back passes through it again unchanged.
std::string printable(std::string_view text, size_t max_bytes);

// The messages seen most recently, at most `keep` of them: remembering a new
// one beyond that forgets the oldest (counted), so a source of ever new
// messages neither grows the memory nor slows the look-up (a hash set).
class RecentMessages {
 public:
  explicit RecentMessages(size_t keep) : keep_(keep) {}
  // True when the message is not among those remembered; it is remembered now.
  bool remember(const std::string& message) {
    if (seen_.count(message)) return false;
    if (keep_ == 0) return true;
    if (order_.size() >= keep_) {
      seen_.erase(*order_.front());
      order_.pop_front();
      ++forgotten_;
    }
    order_.push_back(&*seen_.insert(message).first);
    return true;
  }
  size_t size() const { return order_.size(); }
  uint64_t forgotten() const { return forgotten_; }

 private:
  size_t keep_;
  std::unordered_set<std::string> seen_;  // nodes stay put, so `order_` may point into it
  std::deque<const std::string*> order_;
  uint64_t forgotten_ = 0;
};

}  // namespace panel
