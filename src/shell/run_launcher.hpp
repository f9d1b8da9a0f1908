#pragma once
// The launcher's whole run, whatever the desktop behind it: set-up, the
// version probe or one launch, and the failure alert. Returns the exit status.

#include <cstdio>
#include <ostream>
#include <span>
#include <string>

#include "platform/platform.hpp"

namespace telmon::shell {

// Whether the run is only the version probe ("--check" anywhere in the full
// argument list, the program's own path first), which touches no desktop.
bool isVersionProbe(std::span<const std::string> arguments);

// The version probe's answer: the version line on standard output; status 0.
int answerVersionProbe(std::ostream& standardOutput);
// The same answer written through stdio, for a shell that makes no stream.
int answerVersionProbe(std::FILE* standardOutput);

// `arguments` is the full argument list, the program's own path first.
int runLauncher(platform::Platform& platform, std::span<const std::string> arguments,
                std::ostream& standardOutput);

}  // namespace telmon::shell
