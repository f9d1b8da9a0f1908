#pragma once
// Resolve's Console window: found among the open windows, or opened through
// the menu "Workspace" → "Console" and waited for.

#include "platform/handle.hpp"
#include "platform/platform.hpp"

namespace telmon::automation {

// The first window of the application with exactly two direct children whose
// role is "AXTextArea", owned by the caller, or nothing. Never fails.
platform::Owned<platform::Element> console(platform::Platform& platform,
                                           platform::Borrowed<platform::Element> application);

// The Console window, owned by the caller. Throws LaunchError when the menu
// cannot be used or the window does not appear within the wait.
platform::Owned<platform::Element> openConsole(platform::Platform& platform,
                                               platform::Borrowed<platform::Element> application);

}  // namespace telmon::automation
