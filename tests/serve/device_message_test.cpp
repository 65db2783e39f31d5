// What a browser sends the panel, checked: the messages taken, and those
// dropped (malformed, not finite, outside the view, too long).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/serve/device_message.h"

namespace panel::serve {
namespace {

// The fields after taken are compared only for a message the parser accepts, so a refused row can
// stop at false. A row such as up leaves x, y and version at 0, and the parser must return those
// zeros too.
struct MessageCase {
  const char* name;
  std::string text;
  bool taken;
  DeviceMessage::Kind kind = DeviceMessage::Kind::Up;
  double x = 0, y = 0;
  uint64_t version = 0;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing row
// would show as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class DeviceMessages : public testing::TestWithParam<MessageCase> {};

// A view of 200 x 100 panel pixels.
TEST_P(DeviceMessages, AreTakenOnlyWhenWellFormedAndInsideTheView) {
  const MessageCase& c = GetParam();
  const auto m = parse_device_message(c.text, 200, 100);
  ASSERT_EQ(m.has_value(), c.taken) << c.text;
  // A refused message ends here, since there is no value behind the optional to compare.
  if (!m) return;
  EXPECT_EQ(m->kind, c.kind);
  EXPECT_DOUBLE_EQ(m->x, c.x);
  EXPECT_DOUBLE_EQ(m->y, c.y);
  EXPECT_EQ(m->version, c.version);
}

using K = DeviceMessage::Kind;
// The view's edges are half open: 0 is inside and 199.99 is too, but x = 200 and y = 100 are
// already outside. The refused acknowledgement is 2^53, from where a double no longer holds every
// whole number. The NUL row gives its length of 3, because a plain literal would be cut at the NUL
// and become the valid message up.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceMessages,
    testing::Values(MessageCase{"a_press_inside", "down 12.5 40", true, K::Down, 12.5, 40},
                    MessageCase{"a_press_at_the_top_left_corner", "down 0 0", true, K::Down, 0, 0},
                    MessageCase{"a_release", "up", true, K::Up},
                    MessageCase{"a_tooltip_question", "tip 199.99 99.5", true, K::Tip, 199.99, 99.5},
                    MessageCase{"an_acknowledgement", "ack 17", true, K::Ack, 0, 0, 17},
                    MessageCase{"a_press_at_the_right_edge", "down 200 10", false},
                    MessageCase{"a_press_below_the_view", "down 10 100", false},
                    MessageCase{"a_press_left_of_the_view", "down -0.5 10", false},
                    MessageCase{"a_press_at_nan", "down nan 10", false},
                    MessageCase{"a_press_at_infinity", "down inf 10", false},
                    MessageCase{"a_press_at_a_huge_number", "down 1e308 1e308", false},
                    MessageCase{"a_press_without_y", "down 10", false},
                    MessageCase{"a_press_with_a_third_number", "down 10 10 10", false},
                    MessageCase{"a_press_with_two_spaces", "down  10 10", false},
                    MessageCase{"a_press_with_hex", "down 0x10 10", false},
                    MessageCase{"a_press_with_a_long_number", "down 10.0000000000001 10", false},
                    MessageCase{"a_release_with_a_word_after", "up now", false},
                    MessageCase{"a_release_with_a_space_after", "up ", false},
                    MessageCase{"an_acknowledgement_past_2_to_the_53", "ack 9007199254740992", false},
                    MessageCase{"a_negative_acknowledgement", "ack -1", false},
                    MessageCase{"an_unknown_message", "click 10 10", false},
                    MessageCase{"an_empty_message", "", false},
                    MessageCase{"a_message_with_a_nul", std::string("up\0", 3), false},
                    MessageCase{"a_message_too_long", "down 10 10" + std::string(64, ' '), false}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The caller passes the time in seconds, so the test moves the clock without sleeping. All twenty
// calls of a loop share one instant, which means nothing comes due between them.
TEST(MessageBudget, LetsABurstThroughThenTheSteadyRate) {
  // Ten messages a second, with at most five saved up; the budget starts full, so five of the
  // first twenty pass.
  MessageBudget budget(10, 5);
  int taken = 0;
  for (int i = 0; i < 20; ++i) taken += budget.take(1.0) ? 1 : 0;
  EXPECT_EQ(taken, 5);
  // A second later ten more have come due, no more than the burst.
  taken = 0;
  for (int i = 0; i < 20; ++i) taken += budget.take(2.0) ? 1 : 0;
  EXPECT_EQ(taken, 5);
  taken = 0;
  // The loop before left the budget empty, and 0.2 s at ten a second brings two more.
  for (int i = 0; i < 20; ++i) taken += budget.take(2.2) ? 1 : 0;
  EXPECT_EQ(taken, 2);
}

}  // namespace
}  // namespace panel::serve
