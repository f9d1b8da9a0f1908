#pragma once
// Calls to the accessibility bus sent together: every request of a batch
// leaves before the first answer is waited for, so the batch costs one
// latency however many calls it holds (D-Bus keeps many calls in flight on
// one connection and pairs each answer with its call). A batch holds only
// calls that do not depend on one another's answers, and every call asks
// the other process afresh: nothing is kept from one batch to the next.

#include <vector>

#include "platform/linux/atspi/bus_calls.hpp"
#include "platform/linux/atspi/dbus_handles.hpp"

namespace telmon::platform::linux_desktop {

// One request; null when it could not be built (a call that fails).
struct OutgoingCall {
  DBusMessagePtr request;
};

// Sends every call on the bus's connection, then waits for every answer;
// counts one round trip and one message per call. An answer is null when the call failed (an error
// reply, a connection gone). Throws DesktopFailure, as for a single call,
// when the peer did not answer within the bus's timeout.
std::vector<DBusMessagePtr> callTogether(BusCalls& bus, Peer peer, std::vector<OutgoingCall> calls);

}  // namespace telmon::platform::linux_desktop
