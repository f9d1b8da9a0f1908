#include <iostream>
#include <memory>

#include "platform/windows/windows_platform.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

int runOnWindowsDesktop(const std::vector<std::string>& arguments) {
  using namespace platform::windows_desktop;
  int status = 0;
  {
    // Ends, releasing every COM object and then COM, before the status goes back.
    WindowsPlatform platform(systemWin32Desktop(), &createSystemAutomation);
    status = runLauncher(platform, arguments, std::cout);
  }
  std::cout.flush();
  return status;
}

}  // namespace telmon::shell
