#pragma once
// One variable of another process's environment, as /proc/PID/environ holds
// it: NAME=value entries, each ended by a NUL byte. The block is whatever the
// process was started with; nothing in it is trusted to be well formed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

// The value of the first entry named `name`, as getenv would find it; an
// unended last entry counts (the file may be cut short). Nothing when absent.
std::optional<std::string> environmentValue(std::string_view block, std::string_view name);

// The whole block of procRoot/PID/environ (up to 1 MiB); nothing when it cannot be read.
std::optional<std::string> processEnvironment(const std::filesystem::path& procRoot, ProcessId pid);

// One variable of that block, as environmentValue finds it; nothing when the
// block cannot be read.
std::optional<std::string> processEnvironmentValue(const std::filesystem::path& procRoot, ProcessId pid,
                                                   std::string_view name);

}  // namespace telmon::platform::linux_desktop
