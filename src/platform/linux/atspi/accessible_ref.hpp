#pragma once
// One object on the accessibility bus, as AT-SPI names it: the connection
// of the application that holds it and the object's path there. A name, not
// a copy: every read of the object asks the application afresh.

#include <string>

namespace telmon::platform::linux_desktop {

struct AccessibleRef {
  std::string busName;
  std::string path;
  friend bool operator==(const AccessibleRef&, const AccessibleRef&) = default;
};

}  // namespace telmon::platform::linux_desktop
