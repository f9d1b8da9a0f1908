#pragma once
// Every AT-SPI call is a round trip to another process. This is where they
// are counted, timed and, when the other side did not answer, turned into the
// failure that ends the launch with a sentence saying so.
//
// libatspi reports a missing reply unevenly: calls made with its own method
// helper set a GError (ATSPI_ERROR, ATSPI_ERROR_IPC, libdbus's message "Did
// not receive a reply..."), but property reads, child lookups and state sets
// come back without any error after the timeout has passed, some with a
// value that looks real (an empty name). A call that lasted (nearly) the
// whole timeout is therefore a missing reply too, whatever it returned.

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/glib_handles.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// How long the launcher waits for any one answer (atspi_set_timeout; also
// used, with no start-up grace, for applications that joined the bus lately).
// A Qt program answers in milliseconds; 3 s is libatspi's own advice for the
// longest timeout (the registry's key notifications give up after 3 s), and
// keeps a launch against a Resolve that stopped answering under 4 s.
inline constexpr std::chrono::milliseconds kMessagingTimeout{3000};

// Who is on the other end of a call: it decides the sentence when it is silent.
enum class Peer {
  Application,  // Resolve itself
  Registry,     // the accessibility bus's registry and the bus daemon
};

// True when a call ended because nothing answered it.
bool peerDidNotAnswer(const GError* error, std::chrono::steady_clock::duration elapsed,
                      std::chrono::milliseconds timeout);

class BusCalls {
 public:
  explicit BusCalls(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  // Round trips: answers waited for one after another (a batch of calls in
  // flight together is one). Messages: every call, batched or not.
  [[nodiscard]] std::int64_t count() const { return count_; }
  [[nodiscard]] std::int64_t messages() const { return messages_; }
  [[nodiscard]] std::chrono::milliseconds timeout() const { return timeout_; }

  // Makes one round trip. `call` receives the error slot and returns the
  // result (owning; empty when the call failed); a set error also makes it a
  // failure. Throws DesktopFailure when the peer did not answer.
  template <class Call>
  auto roundTrip(Peer peer, Call&& call) {
    ++count_;
    ++messages_;
    GErrorSlot error;
    const auto start = std::chrono::steady_clock::now();
    auto result = std::forward<Call>(call)(error.out());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (peerDidNotAnswer(error.get(), elapsed, timeout_)) throwSilent(peer);
    if (error.isSet()) result.reset();
    return result;
  }

  // A batch of calls sent together, made outside `roundTrip`.
  void noteBatch(std::int64_t calls) {
    ++count_;
    messages_ += calls;
  }

  // The failure for a peer that did not answer.
  [[noreturn]] static void throwSilent(Peer peer);

 private:
  std::chrono::milliseconds timeout_;
  std::int64_t count_ = 0;
  std::int64_t messages_ = 0;
};

}  // namespace telmon::platform::linux_desktop
