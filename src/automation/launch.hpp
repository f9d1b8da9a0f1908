#pragma once

#include "platform/platform.hpp"

namespace telmon::automation {

// One launch: finds the running Resolve and either raises the plug-in's open
// window or submits the command that runs the plug-in through Resolve's
// Console. Throws LaunchError with the sentence of the stage that failed.
void launch(platform::Platform& platform);

}  // namespace telmon::automation
