// What the session bus answers as the accessibility bus's address is outside
// input, published on the X root window only when it looks like an address.

#include "platform/linux/a11y_bus_address.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace telmon::platform::linux_desktop
