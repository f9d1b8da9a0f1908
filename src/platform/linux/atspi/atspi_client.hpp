#pragma once
// The launcher's one client of the accessibility bus: it is asked for what
// the launcher wants of an element (its name, role, states, children...)
// and answers in the launcher's types; the D-Bus messages are built, sent
// and read here and nowhere above (atspi_messages, bus_batch). A call on
// the client is a batch of its own, one round trip; calls that depend on no
// answer of one another go out together in an AtspiBatch, one round trip for
// all of them.

#include <atspi/atspi-constants.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/atspi/accessible_ref.hpp"
#include "platform/linux/atspi/atspi_messages.hpp"
#include "platform/linux/atspi/bus_batch.hpp"
#include "platform/linux/atspi/bus_calls.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// Whether a state set, as states() reads it, holds the state.
using atspi_messages::hasState;

using ChildList = std::optional<std::vector<AccessibleRef>>;

// A request added to a batch: where its answer is among the batch's answers,
// and how that answer reads.
template <class Value>
struct Asked {
  std::size_t index = 0;
  Value (*read)(DBusMessage* answer) = nullptr;
};

// A batch's answers, each read as its request's type: empty (or false) for a
// call that failed or an answer of another shape than the call's.
class AtspiAnswers {
 public:
  explicit AtspiAnswers(std::vector<DBusMessagePtr> answers) : answers_(std::move(answers)) {}

  template <class Value>
  Value operator[](const Asked<Value>& asked) const {
    return asked.read(answers_[asked.index].get());
  }

 private:
  std::vector<DBusMessagePtr> answers_;
};

// Requests sent together, in the order they were added, to one peer (which
// picks the sentence when it is silent: BusCalls).
class AtspiBatch {
 public:
  AtspiBatch(BusCalls& bus, Peer peer) : bus_(bus), peer_(peer) {}

  // Of an element, asked of its application.
  Asked<std::optional<std::string>> name(const AccessibleRef& accessible);
  Asked<std::optional<AtspiRole>> role(const AccessibleRef& accessible);
  // AT-SPI's state set as bits; empty for an object that is gone (DEFUNCT).
  Asked<std::optional<std::uint64_t>> states(const AccessibleRef& accessible);
  // All the children in one call; a child the application calls null is left out.
  Asked<ChildList> children(const AccessibleRef& accessible);
  // The text interface's whole text.
  Asked<std::optional<std::string>> text(const AccessibleRef& accessible);
  // The width and height of the extents in screen coordinates.
  Asked<std::optional<Size>> size(const AccessibleRef& accessible);
  // Every action's name in one call.
  Asked<std::optional<std::vector<std::string>>> actionNames(const AccessibleRef& accessible);
  // Whether the application said yes: it ran the action, moved the focus,
  // took the text.
  Asked<bool> doAction(const AccessibleRef& accessible, int index);
  Asked<bool> grabFocus(const AccessibleRef& accessible);
  Asked<bool> setText(const AccessibleRef& accessible, const std::string& text);

  // Of the registry: the applications on the bus, and whether it answered
  // that call at all, whatever the answer holds.
  Asked<ChildList> desktopChildren();
  Asked<bool> desktopAnswered();
  // Of the bus daemon, which knows the process behind each connection.
  Asked<std::optional<ProcessId>> processId(const AccessibleRef& application);

  // Every request out before the first answer is waited for: one round trip
  // (callTogether, which throws DesktopFailure for a silent peer).
  AtspiAnswers send();

 private:
  template <class Value>
  Asked<Value> add(OutgoingCall call, Value (*read)(DBusMessage*)) {
    calls_.push_back(std::move(call));
    return {calls_.size() - 1, read};
  }

  BusCalls& bus_;
  Peer peer_;
  std::vector<OutgoingCall> calls_;
};

class AtspiClient {
 public:
  explicit AtspiClient(BusCalls& bus) : bus_(bus) {}

  [[nodiscard]] AtspiBatch batch(Peer peer) const { return {bus_, peer}; }

  // Each asked alone of the application: one round trip.
  std::optional<std::string> name(const AccessibleRef& accessible);
  std::optional<AtspiRole> role(const AccessibleRef& accessible);
  std::optional<std::uint64_t> states(const AccessibleRef& accessible);
  std::optional<std::string> text(const AccessibleRef& accessible);
  std::optional<Size> size(const AccessibleRef& accessible);
  std::optional<std::vector<std::string>> actionNames(const AccessibleRef& accessible);
  bool doAction(const AccessibleRef& accessible, int index);

  // Each asked alone of the registry: one round trip.
  ChildList desktopChildren();
  bool desktopAnswered();

 private:
  BusCalls& bus_;
};

}  // namespace telmon::platform::linux_desktop
