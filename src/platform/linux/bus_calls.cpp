/*
 * Turns a silent peer into a DesktopFailure whose sentence depends on which side was asked.
 */
#include "platform/linux/bus_calls.hpp"

#include <string>

#include "platform/linux/linux_facts.hpp"

namespace telmon::platform::linux_desktop {

void BusCalls::throwSilent(Peer peer) {
  throw DesktopFailure(std::string(peer == Peer::Application ? kResolveNotAnswering : kBusUnavailable));
}

}  // namespace telmon::platform::linux_desktop
