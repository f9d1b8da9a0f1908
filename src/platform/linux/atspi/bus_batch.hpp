#pragma once
// Calls to the accessibility bus sent together: every request of a batch
// leaves before the first answer is waited for, so the batch costs one
// latency however many calls it holds (D-Bus keeps many calls in flight on
// one connection and pairs each answer with its call). A batch holds only
// calls that do not depend on one another's answers, and every call asks
// the other process afresh: nothing is kept from one batch to the next.

#include <cstddef>
#include <vector>

#include "platform/linux/atspi/bus_calls.hpp"
#include "platform/linux/atspi/dbus_handles.hpp"

namespace telmon::platform::linux_desktop {

// Calls a batch keeps waiting for answers at once. The bus daemon lets a
// connection wait for a limited number of replies (dbus-daemon's
// max_replies_per_connection: 50,000 on the session bus and on AT-SPI's
// own, less where a system sets it so) and refuses calls beyond it; a level
// of Resolve's tree may hold more elements than that, each asked several
// things.
inline constexpr std::size_t kMaxCallsInFlight = 4096;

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
