#include "platform/linux/atspi/a11y_connection.hpp"

#include <cstdlib>

#include "platform/linux/atspi/a11y_bus_address.hpp"

namespace telmon::platform::linux_desktop {

std::unique_ptr<A11yConnection> A11yConnection::open(const std::string& address,
                                                     std::chrono::milliseconds timeout) {
  DBusErrorSlot error;
  PrivateConnection connection(dbus_connection_open_private(address.c_str(), error.get()));
  if (!connection) return nullptr;
  // A bus that goes away must end the launch with a sentence, not the process.
  dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
  // The daemon answers nothing before the connection says Hello. Sent here
  // rather than with dbus_bus_register, whose wait for the answer has no bound.
  const DBusMessagePtr hello(
      dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
  if (!hello) return nullptr;
  const DBusMessagePtr welcome(dbus_connection_send_with_reply_and_block(
      connection.get(), hello.get(), static_cast<int>(timeout.count()), error.get()));
  if (!welcome) return nullptr;
  return std::unique_ptr<A11yConnection>(new A11yConnection(std::move(connection)));
}

std::optional<std::string> a11yBusAddress(const std::optional<std::string>& addressOnDisplay,
                                          std::chrono::milliseconds timeout) {
  if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given != nullptr && *given != '\0') return given;
  if (addressOnDisplay && !addressOnDisplay->empty()) return addressOnDisplay;
  return sessionA11yBusAddress(timeout);
}

}  // namespace telmon::platform::linux_desktop
