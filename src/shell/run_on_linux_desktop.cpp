#include <iostream>
#include <memory>

#include "platform/linux/gtk_alert_presenter.hpp"
#include "platform/linux/linux_platform.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

int runOnLinuxDesktop(const std::vector<std::string>& arguments) {
  using namespace platform::linux_desktop;
  LinuxPlatform platform(std::make_unique<GtkAlertPresenter>());
  const int status = runLauncher(platform, arguments, std::cout);
  std::cout.flush();
  return status;
}

}  // namespace telmon::shell
