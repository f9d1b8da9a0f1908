#include "platform/linux/atspi/a11y_bus_address.hpp"

#include <dbus/dbus.h>

#include <algorithm>

#include "platform/linux/atspi/dbus_handles.hpp"

// libdbus (which the launch speaks AT-SPI over anyway) rather than GIO's
// D-Bus client: a launch then loads neither GIO nor the libraries it brings.

namespace telmon::platform::linux_desktop {

namespace {

// An address is short; a longer answer is no address of a bus.
constexpr std::size_t kLongestAddress = 4096;

}  // namespace

bool looksLikeBusAddress(const std::string& address) {
  const std::size_t colon = address.find(':');
  return address.size() <= kLongestAddress && colon != std::string::npos && colon > 0 &&
         address.find('=', colon) != std::string::npos &&
         std::ranges::all_of(address, [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<std::string> sessionA11yBusAddress(std::chrono::milliseconds timeout) {
  DBusErrorSlot error;
  const PrivateConnection session(dbus_bus_get_private(DBUS_BUS_SESSION, error.get()));
  if (!session) return std::nullopt;
  // A session bus that goes away must not end the launcher (libdbus's default).
  dbus_connection_set_exit_on_disconnect(session.get(), FALSE);
  const DBusMessagePtr call(
      dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
  if (!call) return std::nullopt;
  dbus_message_set_auto_start(call.get(), FALSE);
  const DBusMessagePtr reply(dbus_connection_send_with_reply_and_block(
      session.get(), call.get(), static_cast<int>(timeout.count()), error.get()));
  const char* address = nullptr;
  if (!reply || !dbus_message_get_args(reply.get(), error.get(), DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) ||
      address == nullptr || !looksLikeBusAddress(address)) {
    return std::nullopt;
  }
  return std::string(address);
}

}  // namespace telmon::platform::linux_desktop
