#pragma once
// AT-SPI requests as D-Bus messages, for calls sent together (bus_batch),
// and their answers read back. The messages are the ones libatspi itself
// sends for the same reads, on the connection it uses for that application;
// the children they name are libatspi's own objects, so they mix freely with
// the single calls of atspi_reads.

#include <atspi/atspi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/bus_batch.hpp"
#include "platform/linux/glib_handles.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop::atspi_messages {

// All of an element's children in one call.
OutgoingCall getChildren(AtspiAccessible* accessible);
OutgoingCall getRole(AtspiAccessible* accessible);
OutgoingCall getName(AtspiAccessible* accessible);
OutgoingCall getState(AtspiAccessible* accessible);
// Every action's name, description and key binding in one call.
OutgoingCall getActions(AtspiAccessible* accessible);
// Asked of the bus daemon, which knows the process behind each connection.
OutgoingCall getProcessId(AtspiAccessible* application);
// The registry's desktop: the applications on the bus.
OutgoingCall getDesktopChildren();
OutgoingCall grabFocus(AtspiAccessible* accessible);
OutgoingCall setTextContents(AtspiAccessible* accessible, const std::string& text);
// The text interface's whole text.
OutgoingCall getText(AtspiAccessible* accessible);

// Each answer read as its call's result: empty for a null answer (the call
// failed) or one of another shape. A child the application calls null is
// left out.
std::optional<std::vector<GObjectRef<AtspiAccessible>>> children(DBusMessage* answer);
std::optional<AtspiRole> role(DBusMessage* answer);
std::optional<std::string> name(DBusMessage* answer);
// AT-SPI's state set as bits, bit n for the state of value n.
std::optional<std::uint64_t> states(DBusMessage* answer);
std::optional<std::vector<std::string>> actionNames(DBusMessage* answer);
std::optional<ProcessId> processId(DBusMessage* answer);
// A yes/no answer: empty for "no" as for no answer.
std::optional<bool> yes(DBusMessage* answer);
std::optional<std::string> text(DBusMessage* answer);

inline bool hasState(std::uint64_t states, AtspiStateType state) {
  return (states >> static_cast<unsigned>(state) & 1U) != 0;
}

}  // namespace telmon::platform::linux_desktop::atspi_messages
