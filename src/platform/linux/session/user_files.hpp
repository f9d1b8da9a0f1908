#pragma once
// The current user's home directory and whether a path exists.

#include <sys/types.h>

#include <string>

namespace telmon::platform::linux_desktop {

// `homeVariable` (the value of HOME, or null) when it is set and not empty,
// else the user's entry in the password database; empty when neither is known.
std::string homeDirectory(const char* homeVariable, uid_t user);

// A file, a folder, or anything else that exists at the path (links followed).
bool pathExists(const std::string& path);

}  // namespace telmon::platform::linux_desktop
