#pragma once
// Whether a process still runs, from /proc: a process that has ended stays a
// zombie until its parent collects it, and still answers kill().

#include <filesystem>
#include <string_view>

#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// Whether the process still runs: it has an entry under `procRoot` (normally
// /proc) whose state is not that of a process that has ended.
bool processLives(const std::filesystem::path& procRoot, ProcessId pid);

// The same from the first line of procRoot/PID/stat, "PID (COMMAND) STATE ...",
// whose command may hold anything (a process names itself).
bool statSaysLive(std::string_view statLine);

}  // namespace telmon::platform::linux_desktop
