#pragma once
// The launcher's run on each desktop the Linux build can drive. They live in
// translation units of their own: Xlib's macros (None, Success…) must not
// meet the simulated desktop's names.

#include <string>
#include <vector>

namespace telmon::shell {

// On the simulated desktop described by the scenario file; standard error
// shows the journal of what the launcher did. Exit status 2 for a bad file.
int runOnSimulatedDesktop(const char* scenarioFile, const std::vector<std::string>& arguments);

// On the real desktop: the accessibility bus, X11 and a GTK alert.
int runOnLinuxDesktop(const std::vector<std::string>& arguments);

// On Windows: UI Automation and Win32.
int runOnWindowsDesktop(const std::vector<std::string>& arguments);

}  // namespace telmon::shell
