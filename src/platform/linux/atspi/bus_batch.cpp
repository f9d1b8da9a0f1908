#include "platform/linux/atspi/bus_batch.hpp"

#include <memory>
#include <utility>

namespace telmon::platform::linux_desktop {

namespace {

struct PendingUnref {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};
using PendingPtr = std::unique_ptr<DBusPendingCall, PendingUnref>;

bool isNoReply(DBusMessage* reply) {
  return dbus_message_is_error(reply, DBUS_ERROR_NO_REPLY) || dbus_message_is_error(reply, DBUS_ERROR_TIMEOUT);
}

// The bus says the peer has no connection to it any more.
bool isPeerGone(DBusMessage* reply) {
  return dbus_message_is_error(reply, DBUS_ERROR_SERVICE_UNKNOWN) ||
         dbus_message_is_error(reply, DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         dbus_message_is_error(reply, DBUS_ERROR_DISCONNECTED);
}

}  // namespace

std::vector<DBusMessagePtr> callTogether(BusCalls& bus, Peer peer, std::vector<OutgoingCall> calls) {
  std::vector<DBusMessagePtr> answers(calls.size());
  if (calls.empty()) return answers;
  bus.noteBatch(static_cast<std::int64_t>(calls.size()));
  const int timeout = static_cast<int>(bus.timeout().count());
  std::vector<PendingPtr> pending(calls.size());
  for (std::size_t index = 0; index < calls.size(); ++index) {
    DBusPendingCall* sent = nullptr;
    if (bus.connection() != nullptr && calls[index].request &&
        dbus_connection_send_with_reply(bus.connection(), calls[index].request.get(), &sent, timeout)) {
      pending[index].reset(sent);  // null when the connection is closed
    }
  }
  // Each call's timeout runs from its own sending, so waiting in order
  // bounds the whole batch by one timeout.
  // An error the peer itself sent (no such object, no such interface) shows
  // it there; a call that never left, no answer, or the bus saying the peer
  // has gone may mean that it, or the bus, went away.
  bool silent = false;
  bool maybeGone = false;
  for (std::size_t index = 0; index < calls.size(); ++index) {
    maybeGone = maybeGone || !pending[index];
    if (!pending[index]) continue;
    dbus_pending_call_block(pending[index].get());
    DBusMessagePtr reply(dbus_pending_call_steal_reply(pending[index].get()));
    if (!reply || dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
      silent = silent || (reply && isNoReply(reply.get()));
      maybeGone = maybeGone || !reply || isPeerGone(reply.get());
      continue;
    }
    answers[index] = std::move(reply);
  }
  // A peer that went away leaves its calls unanswered too; that, not its silence, is the failure.
  if (silent || maybeGone) bus.checkPeers(peer);
  if (silent) bus.throwSilent(peer);
  return answers;
}

}  // namespace telmon::platform::linux_desktop
