#pragma once
// The plug-in script's place and the Lua command that runs it.

#include <string>
#include <string_view>

namespace telmon::automation {

// The plug-in script: its path relative to the home directory (a fact of
// the system) under the given home directory, joined by the system's path
// separator ('/', or '\\' on Windows), which is added unless the home
// directory already ends with it.
std::string scriptPath(std::string_view homeDirectory, std::string_view relativePath, char separator = '/');

// `dofile("<path>")`, the path escaped for a Lua string literal: backslashes
// doubled first, then double quotes preceded by a backslash.
std::string commandText(std::string_view scriptPath);

}  // namespace telmon::automation
