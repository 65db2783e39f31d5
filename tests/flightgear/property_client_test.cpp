// The property client's outgoing side over loopback: what waits is bounded
// however fast the panel clicks and however slowly the server reads, a newer
// set of a property replaces the older one still waiting, "sent" counts the
// sets the socket took and nothing else, and a click made while the server
// is away is told, then sent when the server is back in time or told as
// dropped when it is not.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/flightgear/property_client.h"
#include "loopback.h"

namespace panel::testing {
namespace {

using flightgear::PropertyClient;

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class PropertyClientOutgoing : public ::testing::Test {
 protected:
  void make_client(int port) {
    client = std::make_unique<PropertyClient>("127.0.0.1", port, [this] { return now_s; });
  }
  // Polls the client and pumps the server until `done`, bounded; the clock
  // moves 10 ms a step.
  bool step_until(TestPropertyServer& server, const std::function<bool()>& done) {
    return pump_until(
        [&] {
          server.pump();
          now_s += 0.01;
          client->poll();
          const auto taken = client->take_notices();
          notices.insert(notices.end(), taken.begin(), taken.end());
        },
        done);
  }
  double now_s = 100;
  std::unique_ptr<PropertyClient> client;
  std::vector<std::string> notices;
};

// A gauge sending key events without pause against a server that never
// reads: the panel's memory stays bounded and the counters add up, and
// "sent" is exactly what reached the server once it reads again.
TEST_F(PropertyClientOutgoing, AServerThatNeverReadsHoldsTheQueueBoundedAndSentCountsOnlyWhatTheSocketTook) {
  TestPropertyServer server;
  server.reading = false;
  make_client(server.port());
  ASSERT_TRUE(step_until(server, [&] { return client->connected(); }));
  uint64_t made = 0;
  size_t most_waiting = 0;
  uint64_t sent_before = 0;
  int steady_rounds = 0;
  // Rounds of a thousand sets over 200 properties, until the socket has
  // taken nothing for twenty rounds (its buffers are full).
  for (int round = 0; round < 20000 && steady_rounds < 20; ++round) {
    for (int i = 0; i < 1000; ++i, ++made)
      client->set("/controls/test/property-" + std::to_string(i % 200), std::to_string(made));
    now_s += 0.001;
    client->poll();
    most_waiting = std::max(most_waiting, client->sets_waiting());
    steady_rounds = client->sets_sent() == sent_before ? steady_rounds + 1 : 0;
    sent_before = client->sets_sent();
  }
  ASSERT_EQ(steady_rounds, 20) << "the socket never filled";
  EXPECT_LE(most_waiting, PropertyClient::MaxQueued + PropertyClient::MaxUnsentBytes / 8);
  EXPECT_GT(client->sets_replaced(), 0u);
  EXPECT_EQ(client->sets_sent() + client->sets_waiting() + client->sets_replaced() + client->sets_dropped(), made);
  // Sets still waiting after the lifetime are dropped and told, but for
  // one the socket took in part.
  now_s += PropertyClient::SetLifetime_s + 1;
  client->poll();
  EXPECT_LE(client->sets_waiting(), 1u);
  EXPECT_TRUE(contains(client->take_notices(), "is not taking them"));
  EXPECT_EQ(client->sets_sent() + client->sets_waiting() + client->sets_replaced() + client->sets_dropped(), made);
  // What the socket took reaches the server once it reads: exactly the
  // sets counted as sent (the client is no longer polled).
  server.reading = true;
  size_t seen = 0;
  int quiet = 0;
  for (int i = 0; i < 20000 && quiet < 50; ++i) {
    server.pump();
    quiet = server.sets.size() == seen ? quiet + 1 : 0;
    seen = server.sets.size();
    if (quiet) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(server.sets.size(), client->sets_sent());
}

TEST_F(PropertyClientOutgoing, AFullQueueDropsTheSetsOfOtherPropertiesAndCountsThem) {
  make_client(1);  // nothing listens on port 1: the client stays unconnected
  for (size_t i = 0; i < PropertyClient::MaxQueued + 10; ++i) client->set("/controls/p" + std::to_string(i), "1");
  client->set("/controls/p0", "2");  // still replaces the waiting one
  EXPECT_EQ(client->sets_waiting(), PropertyClient::MaxQueued);
  EXPECT_EQ(client->sets_dropped(), 10u);
  EXPECT_EQ(client->sets_replaced(), 1u);
  client->poll();
  const auto told = client->take_notices();
  EXPECT_TRUE(contains(told, "Click waits")) << "the first click made while away is told";
  EXPECT_TRUE(contains(told, "10 clicks dropped")) << (told.empty() ? "" : told.back());
  EXPECT_LE(told.size(), PropertyClient::MaxNotices);
}

// The server is down (nothing listens), then back on the same port.
class PropertyServerOutage : public PropertyClientOutgoing {
 protected:
  void SetUp() override {
    auto first = std::make_unique<TestPropertyServer>();
    port = first->port();
    make_client(port);
    ASSERT_TRUE(step_until(*first, [&] { return client->connected(); }));
    first.reset();
    TestPropertyServer none(0);
    ASSERT_TRUE(step_until(none, [&] { return !client->connected(); }));
    notices.clear();
  }
  int port = 0;
};

TEST_F(PropertyServerOutage, AClickIsToldAndSentWhenTheServerIsBackWithinItsLifetime) {
  client->set("/controls/lighting/landing-lights", "true");
  client->poll();
  notices = client->take_notices();
  EXPECT_TRUE(contains(notices, "Click waits")) << (notices.empty() ? "nothing told" : notices.front());
  now_s += PropertyClient::SetLifetime_s - 2;
  TestPropertyServer back(port);
  ASSERT_TRUE(step_until(back, [&] { return !back.sets.empty(); }));
  EXPECT_EQ(back.sets.front(), "/controls/lighting/landing-lights true");
  EXPECT_TRUE(contains(notices, "sent now that it is back"));
  EXPECT_EQ(client->sets_dropped(), 0u);
}

TEST_F(PropertyServerOutage, AClickIsToldAsDroppedWhenTheServerStaysAway) {
  client->set("/controls/lighting/landing-lights", "true");
  now_s += PropertyClient::SetLifetime_s + 0.5;
  client->poll();
  notices = client->take_notices();
  EXPECT_TRUE(contains(notices, "1 click dropped")) << (notices.empty() ? "nothing told" : notices.back());
  EXPECT_TRUE(contains(notices, "is not connected"));
  EXPECT_EQ(client->sets_dropped(), 1u);
  TestPropertyServer back(port);
  ASSERT_TRUE(step_until(back, [&] { return back.connections > 0 && client->connected(); }));
  for (int i = 0; i < 20; ++i) step_until(back, [] { return true; });
  EXPECT_TRUE(back.sets.empty()) << "a dropped click is not sent late";
}

TEST_F(PropertyServerOutage, ANewerSetOfAWaitingPropertyReplacesItInItsPlace) {
  client->set("/controls/a", "1");
  client->set("/controls/b", "1");
  client->set("/controls/a", "2");
  EXPECT_EQ(client->sets_waiting(), 2u);
  EXPECT_EQ(client->sets_replaced(), 1u);
  TestPropertyServer back(port);
  ASSERT_TRUE(step_until(back, [&] { return back.sets.size() >= 2; }));
  EXPECT_EQ(back.sets, (std::vector<std::string>{"/controls/a 2", "/controls/b 1"}));
  EXPECT_EQ(client->sets_sent(), 2u);
}

}  // namespace
}  // namespace panel::testing
