#pragma once

#include "platform/handle.hpp"
#include "platform/platform.hpp"

namespace telmon::automation {

// Types the command that runs the plug-in into the Console's command line and
// presses Return in Resolve. Refuses, with a LaunchError and before anything
// is written, when the command line holds unfinished text or the script is
// not installed, and before Return when the command line no longer holds
// Resolve's keyboard focus (a menu or a dialog opened in front of it).
void submitCommand(platform::Platform& platform, platform::Borrowed<platform::Element> application,
                   platform::Borrowed<platform::Element> consoleWindow,
                   platform::Borrowed<platform::RunningApp> runningResolve);

}  // namespace telmon::automation
