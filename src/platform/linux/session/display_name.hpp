#pragma once
// X display names ("[host]:number[.screen]") compared as the display they
// name: ":0", ":0.0" and "unix:0" are one display; the screen does not count.

#include <string_view>

namespace telmon::platform::linux_desktop {

// False as well when either name is not a display name at all.
bool sameDisplay(std::string_view first, std::string_view second);

}  // namespace telmon::platform::linux_desktop
