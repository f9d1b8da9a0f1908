#pragma once
// AT-SPI requests as D-Bus messages, sent in batches (bus_batch), and their
// answers read back, for the client (atspi_client) to ask with. An answer is
// outside input: one of another shape than the call's reads as no answer.

#include <atspi/atspi-constants.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/atspi/accessible_ref.hpp"
#include "platform/linux/atspi/bus_batch.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop::atspi_messages {

// All of an element's children in one call.
OutgoingCall getChildren(const AccessibleRef& accessible);
OutgoingCall getRole(const AccessibleRef& accessible);
OutgoingCall getName(const AccessibleRef& accessible);
OutgoingCall getState(const AccessibleRef& accessible);
// Every action's name, description and key binding in one call.
OutgoingCall getActions(const AccessibleRef& accessible);
OutgoingCall doAction(const AccessibleRef& accessible, int index);
// Asked of the bus daemon, which knows the process behind each connection.
OutgoingCall getProcessId(const AccessibleRef& application);
// The registry's desktop: the applications on the bus.
OutgoingCall getDesktopChildren();
OutgoingCall grabFocus(const AccessibleRef& accessible);
OutgoingCall setTextContents(const AccessibleRef& accessible, const std::string& text);
// The text interface's whole text.
OutgoingCall getText(const AccessibleRef& accessible);
// The component's extents in screen coordinates.
OutgoingCall getExtents(const AccessibleRef& accessible);

// Each answer read as its call's result: empty for a null answer (the call
// failed) or one of another shape. A child the application calls null is
// left out.
std::optional<std::vector<AccessibleRef>> children(DBusMessage* answer);
std::optional<AtspiRole> role(DBusMessage* answer);
std::optional<std::string> name(DBusMessage* answer);
// AT-SPI's state set as bits, bit n for the state of value n.
std::optional<std::uint64_t> states(DBusMessage* answer);
std::optional<std::vector<std::string>> actionNames(DBusMessage* answer);
std::optional<ProcessId> processId(DBusMessage* answer);
// A yes/no answer: empty for "no" as for no answer.
std::optional<bool> yes(DBusMessage* answer);
std::optional<std::string> text(DBusMessage* answer);
// The width and height of extents; empty for a negative one, AT-SPI's answer
// for an object without a place on the screen.
std::optional<Size> size(DBusMessage* answer);

inline bool hasState(std::uint64_t states, AtspiStateType state) {
  return (states >> static_cast<unsigned>(state) & 1U) != 0;
}

}  // namespace telmon::platform::linux_desktop::atspi_messages
