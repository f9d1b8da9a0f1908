#pragma once
// Calls to the accessibility bus sent together: every request of a batch
// leaves before the first answer is waited for, so the batch costs one
// latency however many calls it holds (D-Bus keeps many calls in flight on
// one connection and pairs each answer with its call). A batch holds only
// calls that do not depend on one another's answers, and every call asks
// the other process afresh: nothing is kept from one batch to the next.

#include <dbus/dbus.h>

#include <memory>
#include <vector>

#include "platform/linux/bus_calls.hpp"

namespace telmon::platform::linux_desktop {

struct DBusMessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using DBusMessagePtr = std::unique_ptr<DBusMessage, DBusMessageUnref>;

struct OutgoingCall {
  DBusConnection* connection = nullptr;  // not owned
  DBusMessagePtr request;
};

// Sends every call, then waits for every answer; counts one round trip and
// one message per call. An answer is null when the call failed (an error
// reply, a connection gone). Throws DesktopFailure, as for a single call,
// when the peer did not answer within the bus's timeout.
std::vector<DBusMessagePtr> callTogether(BusCalls& bus, Peer peer, std::vector<OutgoingCall> calls);

}  // namespace telmon::platform::linux_desktop
