#pragma once
// Every AT-SPI call is a round trip to another process. This is where they
// are counted and where a peer that did not answer in time becomes the
// failure that ends the launch with a sentence saying so; the calls
// themselves go out in batches (bus_batch) over the launcher's connection.

#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// How long the launcher waits for any one answer. A Qt program answers in
// milliseconds; 3 s is AT-SPI's own advice for the longest timeout (the
// registry's key notifications give up after 3 s), and keeps a launch
// against a Resolve that stopped answering under 4 s.
inline constexpr std::chrono::milliseconds kMessagingTimeout{3000};

// Who is on the other end of a call: it decides the sentence when it is silent.
enum class Peer {
  Application,  // Resolve itself
  Registry,     // the accessibility bus's registry and the bus daemon
};

class BusCalls {
 public:
  explicit BusCalls(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  // Round trips: answers waited for one after another (a batch of calls in
  // flight together is one). Messages: every call.
  [[nodiscard]] std::int64_t count() const { return count_; }
  [[nodiscard]] std::int64_t messages() const { return messages_; }
  [[nodiscard]] std::chrono::milliseconds timeout() const { return timeout_; }

  // The connection calls go out on; null until the launcher has connected.
  // Not owned: the platform holds it for as long as it holds this.
  [[nodiscard]] DBusConnection* connection() const { return connection_; }
  void useConnection(DBusConnection* connection) { connection_ = connection; }

  // A batch of calls sent together.
  void noteBatch(std::int64_t calls) {
    ++count_;
    messages_ += calls;
  }

  // The failure for a peer that did not answer.
  [[noreturn]] static void throwSilent(Peer peer);

  // What a failed call may mean beyond itself: the bus or the peer gone. The
  // check is asked after a batch in which a call went unanswered or the bus
  // said the peer had gone (not for an error the peer sent itself), before
  // anything else is made of it, and throws the failure that says so; it
  // asks nothing of the bus.
  void setPeerCheck(std::function<void(Peer)> check) { peerCheck_ = std::move(check); }
  void checkPeers(Peer peer) const {
    if (peerCheck_) peerCheck_(peer);
  }

 private:
  std::chrono::milliseconds timeout_;
  std::function<void(Peer)> peerCheck_;
  DBusConnection* connection_ = nullptr;
  std::int64_t count_ = 0;
  std::int64_t messages_ = 0;
};

}  // namespace telmon::platform::linux_desktop
