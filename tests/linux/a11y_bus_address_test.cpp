// What the session bus answers as the accessibility bus's address is outside
// input, published on the X root window only when it looks like an address;
// where the launcher looks for the bus, and a bus that is not there.

#include "platform/linux/atspi/a11y_bus_address.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/linux/atspi/a11y_connection.hpp"
#include "scoped_variable.hpp"

namespace telmon::platform::linux_desktop {
namespace {

struct AddressCase {
  std::string address;
  bool publishable;
};

TEST(BusAddress, OnlyOnePrintableLineOfTransportAndKeys) {
  const AddressCase cases[] = {
      {"unix:path=/run/user/1000/at-spi/bus_0,guid=e26fc4ce7c227e5eba20dba86b2363f4", true},
      {"unix:abstract=/tmp/dbus-x,guid=1", true},
      {"tcp:host=localhost,port=4000", true},
      {"", false},
      {"unix", false},
      {":path=/x", false},
      {"unix:", false},
      {"unix:path", false},
      {"unix:path=/a b", false},
      {"unix:path=/a\nunix:path=/b", false},
      {std::string("unix:path=/a\0b", 14), false},
      {"unix:path=/\xc3\xa9", false},
      {"unix:path=/" + std::string(5000, 'a'), false},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(looksLikeBusAddress(c.address), c.publishable) << c.address;
}

// As AT-SPI's own library looks: the variable set by the user first, then
// what the X root window publishes; the session bus only without either.
TEST(BusAddress, TheVariableBeforeTheDisplayBeforeTheSessionBus) {
  using std::chrono::milliseconds;
  const std::string onDisplay = "unix:path=/tmp/display-bus";
  {
    const ScopedVariable given("AT_SPI_BUS_ADDRESS", "unix:path=/tmp/given-bus");
    EXPECT_EQ(a11yBusAddress(onDisplay, milliseconds(100)), "unix:path=/tmp/given-bus");
  }
  const ScopedVariable none("AT_SPI_BUS_ADDRESS", nullptr);
  EXPECT_EQ(a11yBusAddress(onDisplay, milliseconds(100)), onDisplay);
  // No session bus either: no address, promptly.
  const ScopedVariable noSession("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/telmon-no-bus");
  EXPECT_EQ(a11yBusAddress(std::nullopt, milliseconds(100)), std::nullopt);
  EXPECT_EQ(a11yBusAddress(std::string(), milliseconds(100)), std::nullopt);
}

TEST(BusConnection, NoBusAtTheAddressIsNoConnection) {
  EXPECT_EQ(A11yConnection::open("unix:path=/nonexistent/telmon-no-bus", std::chrono::milliseconds(100)), nullptr);
  EXPECT_EQ(A11yConnection::open("not an address", std::chrono::milliseconds(100)), nullptr);
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
