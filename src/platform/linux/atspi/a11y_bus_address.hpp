#pragma once
// The accessibility bus's address as the session bus's service for it
// (org.a11y.Bus) gives it: where the bus is found under Wayland, and what the
// bus launcher puts on the X root window (AT_SPI_BUS) of an X11 session.

#include <chrono>
#include <optional>
#include <string>

namespace telmon::platform::linux_desktop {

// Nothing when the session bus or its accessibility service does not answer
// within `timeout`, or answers with something that is no address.
std::optional<std::string> sessionA11yBusAddress(std::chrono::milliseconds timeout);

// Whether the text is a D-Bus address worth publishing: one line, printable,
// "transport:key=value…".
bool looksLikeBusAddress(const std::string& address);

}  // namespace telmon::platform::linux_desktop
