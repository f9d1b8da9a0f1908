/*
 * Ends a batch whose peer stayed silent by throwing DesktopFailure, its sentence chosen by the
 * peer.
 */
#include "platform/linux/atspi/bus_calls.hpp"

#include <string>

#include "platform/linux/atspi/bus_sentences.hpp"

namespace telmon::platform::linux_desktop {

void BusCalls::throwSilent(Peer peer) {
  throw DesktopFailure(std::string(peer == Peer::Application ? kResolveNotAnswering : kBusUnavailable));
}

}  // namespace telmon::platform::linux_desktop
