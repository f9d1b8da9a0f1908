#include "platform/linux/bus_calls.hpp"

#include <string_view>

#include "platform/linux/linux_facts.hpp"

namespace telmon::platform::linux_desktop {

namespace {
// libdbus's text for a call whose reply did not come in time.
constexpr std::string_view kNoReplyMessage = "Did not receive a reply";
}  // namespace

bool peerDidNotAnswer(const GError* error, std::chrono::steady_clock::duration elapsed,
                      std::chrono::milliseconds timeout) {
  if (error != nullptr && error->message != nullptr && std::string_view(error->message).starts_with(kNoReplyMessage)) {
    return true;
  }
  // libdbus gives up once the timeout has passed, never before, and an answer
  // comes long before it; the margin keeps clock granularity from hiding one.
  return elapsed >= timeout * 19 / 20;
}

void BusCalls::throwSilent(Peer peer) {
  throw DesktopFailure(std::string(peer == Peer::Application ? kResolveNotAnswering : kBusUnavailable));
}

}  // namespace telmon::platform::linux_desktop
