#include "platform/linux/gtk_alert_presenter.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/linux/gtk_alert.hpp"
#include "platform/linux/standard_error_alert.hpp"

namespace telmon::platform::linux_desktop {

namespace {

constexpr const char* kAlertLibrary = "libtelmon-gtk-alert.so";

// Where an installation puts the library, relative to the executable's folder
// (e.g. "../lib/x86_64-linux-gnu/telmon-captions"): relative, so that an
// installed tree still works wherever it is moved or unpacked.
#ifdef TELMON_INSTALLED_ALERT_DIR
constexpr const char* kInstalledAlertDir = TELMON_INSTALLED_ALERT_DIR;
#else
constexpr const char* kInstalledAlertDir = nullptr;
#endif

using RunAlert = decltype(&telmon_run_gtk_alert);

// The alert's library, loaded once; it is never unloaded, as GTK cannot be.
// Looked for beside the running executable (a build folder), then where an
// installation puts it; never through the loader's search path, so that no
// other library of that name is picked up.
RunAlert loadAlert() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  const std::filesystem::path folder = executable.parent_path();
  void* library = ::dlopen((folder / kAlertLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && kInstalledAlertDir != nullptr) {
    library = ::dlopen((folder / kInstalledAlertDir / kAlertLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (library == nullptr) return nullptr;
  return reinterpret_cast<RunAlert>(::dlsym(library, "telmon_run_gtk_alert"));
}

}  // namespace

void GtkAlertPresenter::showAlert(std::string_view messageText, std::string_view informativeText,
                                  std::string_view buttonTitle) {
  const std::string message(messageText);
  const std::string informative(informativeText);
  const std::string button(buttonTitle);
  const RunAlert runAlert = loadAlert();
  if (runAlert != nullptr && runAlert(message.c_str(), informative.c_str(), button.c_str())) return;
  std::cerr << standardErrorAlert(message, informative);
}

}  // namespace telmon::platform::linux_desktop
