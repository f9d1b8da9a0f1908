// A peer that does not answer ends the launch with the sentence naming who
// is silent.

#include "platform/linux/atspi/bus_calls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/linux/linux_facts.hpp"

namespace telmon::platform::linux_desktop {
namespace {

TEST(BusCalls, ASilentPeerThrowsTheSentenceForWhoIsSilent) {
  for (const auto& [peer, sentence] : {std::pair{Peer::Application, kResolveNotAnswering},
                                       std::pair{Peer::Registry, kBusUnavailable}}) {
    try {
      BusCalls::throwSilent(peer);
    } catch (const DesktopFailure& failure) {
      EXPECT_EQ(failure.what(), std::string(sentence));
    }
  }
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
