// The desktop module's one entry point (desktop_module.hpp).

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/alert/gtk_alert_presenter.hpp"
#include "platform/linux/linux_platform.hpp"
#include "shell/desktop_module.hpp"
#include "shell/run_launcher.hpp"
#include "shell/stdio_stream.hpp"

// Copies the C arguments into the module's own strings, builds the Linux platform with a GTK alert
// and returns runLauncher's status; noexcept makes an escaping exception terminate the process.
extern "C" __attribute__((visibility("default"))) int telmon_run_on_linux_desktop(
    int argumentCount, const char* const* arguments) noexcept {
  using namespace telmon::platform::linux_desktop;
  const std::vector<std::string> argumentList(arguments, arguments + argumentCount);
  LinuxPlatformOptions options;
  // A SWAYSOCK that is set but empty counts as unset, leaving the option at its default.
  if (const char* swaySocket = std::getenv("SWAYSOCK"); swaySocket != nullptr && *swaySocket != '\0') {
    options.swaySocket = swaySocket;
  }
  LinuxPlatform platform(std::make_unique<GtkAlertPresenter>(), std::move(options));
  // Declared after the platform, so it is destroyed first, flushing stdout before the platform is
  // torn down.
  telmon::shell::StdioStream standardOutput(stdout);
  return telmon::shell::runLauncher(platform, argumentList, standardOutput);
}
