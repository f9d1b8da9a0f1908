#pragma once
// The launcher's connection to the accessibility bus: a private libdbus
// connection of its own, registered with the bus daemon, closed with it.
// Every AT-SPI call of a launch goes over it (bus_batch); nothing is
// subscribed to, so nothing arrives on it but answers.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/atspi/dbus_handles.hpp"

namespace telmon::platform::linux_desktop {

class A11yConnection {
 public:
  // Connects to the bus at `address` and registers with its daemon, or
  // answers null when no bus is there or its daemon does not answer within
  // `timeout`.
  static std::unique_ptr<A11yConnection> open(const std::string& address, std::chrono::milliseconds timeout);

  [[nodiscard]] DBusConnection* get() const { return connection_.get(); }

 private:
  explicit A11yConnection(PrivateConnection connection) : connection_(std::move(connection)) {}
  PrivateConnection connection_;
};

// Where the accessibility bus is, looked for as AT-SPI's own library does:
// AT_SPI_BUS_ADDRESS, then the address the X root window publishes (given,
// when the caller could read it), then the session bus's org.a11y.Bus.
std::optional<std::string> a11yBusAddress(const std::optional<std::string>& addressOnDisplay,
                                          std::chrono::milliseconds timeout);

}  // namespace telmon::platform::linux_desktop
