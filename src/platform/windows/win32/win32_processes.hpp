#pragma once
// The processes running now, from a Toolhelp snapshot.

#include <vector>

#include "platform/windows/win32/win32_desktop.hpp"

namespace telmon::platform::windows_desktop {

// Every process with the file name of its executable, in pid order; empty
// when no snapshot could be taken.
std::vector<ProcessEntry> runningProcesses();

}  // namespace telmon::platform::windows_desktop
