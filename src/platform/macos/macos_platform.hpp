#pragma once
// The launcher's desktop on macOS: AppKit, Accessibility and Quartz events.

#include <memory>

#include "platform/platform.hpp"

namespace telmon::platform::macos {

std::unique_ptr<Platform> makePlatform();

}  // namespace telmon::platform::macos
