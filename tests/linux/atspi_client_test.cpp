// What the AT-SPI client costs and whom it asks: a typed call alone is one
// round trip of one message, a batch one round trip of all its requests, each
// to the peer that names the sentence when it is silent. With no connection
// every call fails, as it does when the peer has gone: each answer reads as
// nothing, and the peer check is asked once per batch.

#include "platform/linux/atspi/atspi_client.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace telmon::platform::linux_desktop {
namespace {

const AccessibleRef kElement{":1.42", "/org/a11y/atspi/accessible/7"};

// A bus with no connection that records the peer of every failed batch.
struct UnconnectedBus {
  UnconnectedBus() {
    bus.setPeerCheck([this](Peer peer) { checkedPeers.push_back(peer); });
  }
  BusCalls bus{kMessagingTimeout};
  std::vector<Peer> checkedPeers;
};

struct AloneCase {
  const char* call;
  Peer peer;
  // Makes the call; true when its answer reads as nothing (or no).
  std::function<bool(AtspiClient&)> readsNothing;
};

TEST(AtspiClient, EachCallAloneIsOneRoundTripToItsPeer) {
  const std::vector<AloneCase> cases{
      {"name", Peer::Application, [](AtspiClient& c) { return !c.name(kElement); }},
      {"role", Peer::Application, [](AtspiClient& c) { return !c.role(kElement); }},
      {"states", Peer::Application, [](AtspiClient& c) { return !c.states(kElement); }},
      {"text", Peer::Application, [](AtspiClient& c) { return !c.text(kElement); }},
      {"size", Peer::Application, [](AtspiClient& c) { return !c.size(kElement); }},
      {"actionNames", Peer::Application, [](AtspiClient& c) { return !c.actionNames(kElement); }},
      {"doAction", Peer::Application, [](AtspiClient& c) { return !c.doAction(kElement, 0); }},
      {"desktopChildren", Peer::Registry, [](AtspiClient& c) { return !c.desktopChildren(); }},
      {"desktopAnswered", Peer::Registry, [](AtspiClient& c) { return !c.desktopAnswered(); }},
  };
  for (const AloneCase& c : cases) {
    SCOPED_TRACE(c.call);
    UnconnectedBus unconnected;
    AtspiClient client(unconnected.bus);
    EXPECT_TRUE(c.readsNothing(client));
    EXPECT_EQ(unconnected.bus.count(), 1);
    EXPECT_EQ(unconnected.bus.messages(), 1);
    EXPECT_EQ(unconnected.checkedPeers, std::vector{c.peer});
  }
}

TEST(AtspiClient, ABatchIsOneRoundTripOfEveryRequestToTheBatchsPeer) {
  for (const Peer peer : {Peer::Application, Peer::Registry}) {
    UnconnectedBus unconnected;
    AtspiBatch batch = AtspiClient(unconnected.bus).batch(peer);
    const auto name = batch.name(kElement);
    const auto role = batch.role(kElement);
    const auto states = batch.states(kElement);
    const auto children = batch.children(kElement);
    const auto text = batch.text(kElement);
    const auto size = batch.size(kElement);
    const auto actionNames = batch.actionNames(kElement);
    const auto action = batch.doAction(kElement, 1);
    const auto focus = batch.grabFocus(kElement);
    const auto written = batch.setText(kElement, "text");
    const auto desktop = batch.desktopChildren();
    const auto answered = batch.desktopAnswered();
    const auto pid = batch.processId(kElement);
    const AtspiAnswers answers = batch.send();
    EXPECT_EQ(unconnected.bus.count(), 1);
    EXPECT_EQ(unconnected.bus.messages(), 13);
    EXPECT_EQ(unconnected.checkedPeers, std::vector{peer});
    EXPECT_FALSE(answers[name] || answers[role] || answers[states] || answers[children] || answers[text] ||
                 answers[size] || answers[actionNames] || answers[action] || answers[focus] || answers[written] ||
                 answers[desktop] || answers[answered] || answers[pid]);
  }
}

// A batch with nothing to ask (a level of the tree with no children) costs
// nothing, and asks nothing of the peers.
TEST(AtspiClient, AnEmptyBatchIsNoRoundTrip) {
  UnconnectedBus unconnected;
  AtspiClient(unconnected.bus).batch(Peer::Application).send();
  EXPECT_EQ(unconnected.bus.count(), 0);
  EXPECT_EQ(unconnected.bus.messages(), 0);
  EXPECT_TRUE(unconnected.checkedPeers.empty());
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
