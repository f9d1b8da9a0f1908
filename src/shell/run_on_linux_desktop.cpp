#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "platform/linux/gtk_alert_presenter.hpp"
#include "platform/linux/linux_platform.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

int runOnLinuxDesktop(const std::vector<std::string>& arguments) {
  using namespace platform::linux_desktop;
  LinuxPlatformOptions options;
  if (const char* swaySocket = std::getenv("SWAYSOCK"); swaySocket != nullptr && *swaySocket != '\0') {
    options.swaySocket = swaySocket;
  }
  LinuxPlatform platform(std::make_unique<GtkAlertPresenter>(), std::move(options));
  const int status = runLauncher(platform, arguments, std::cout);
  std::cout.flush();
  return status;
}

}  // namespace telmon::shell
