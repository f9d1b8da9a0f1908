#include "platform/linux/atspi/bus_batch.hpp"

#include <algorithm>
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
  const auto send = [&](std::size_t index) {
    DBusPendingCall* sent = nullptr;
    if (bus.connection() != nullptr && calls[index].request &&
        dbus_connection_send_with_reply(bus.connection(), calls[index].request.get(), &sent, timeout)) {
      pending[index].reset(sent);  // null when the connection is closed
    }
  };
  // At most `inFlight` calls wait for answers at once: each answer waited
  // for lets the next call leave. Each call's timeout runs from its own
  // sending, so a call waits at most one timeout after the one before it
  // was answered, however large the batch; a call unanswered in time stops
  // the sending.
  // An error the peer itself sent (no such object, no such interface) shows
  // it there; a call that never left, no answer, or the bus saying the peer
  // has gone may mean that it, or the bus, went away. A call the bus refused
  // for its limits never reached the peer: it is sent again once the rest
  // are in, with half as many in flight; one refused alone is as good as
  // unanswered.
  std::vector<std::size_t> round(calls.size());
  for (std::size_t index = 0; index < round.size(); ++index) round[index] = index;
  std::size_t inFlight = kMaxCallsInFlight;
  bool silent = false;
  bool maybeGone = false;
  while (!round.empty()) {
    std::vector<std::size_t> refused;
    std::size_t sent = 0;
    for (; sent < std::min(inFlight, round.size()); ++sent) send(round[sent]);
    for (std::size_t position = 0; position < sent; ++position) {
      const std::size_t index = round[position];
      DBusMessagePtr reply;
      if (pending[index]) {
        dbus_pending_call_block(pending[index].get());
        reply.reset(dbus_pending_call_steal_reply(pending[index].get()));
        pending[index].reset();
      } else {
        maybeGone = true;
      }
      if (!silent && sent < round.size()) send(round[sent++]);
      if (reply && dbus_message_is_error(reply.get(), DBUS_ERROR_LIMITS_EXCEEDED)) {
        refused.push_back(index);
        continue;
      }
      if (!reply || dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
        silent = silent || (reply && isNoReply(reply.get()));
        maybeGone = maybeGone || !reply || isPeerGone(reply.get());
        continue;
      }
      answers[index] = std::move(reply);
    }
    if (silent || refused.empty()) break;
    if (inFlight == 1) {
      silent = true;
      break;
    }
    inFlight = std::max<std::size_t>(1, std::min(inFlight, round.size()) / 2);
    round = std::move(refused);
    bus.noteBatch(static_cast<std::int64_t>(round.size()));
  }
  // A peer that went away leaves its calls unanswered too; that, not its silence, is the failure.
  if (silent || maybeGone) bus.checkPeers(peer);
  if (silent) bus.throwSilent(peer);
  return answers;
}

}  // namespace telmon::platform::linux_desktop
