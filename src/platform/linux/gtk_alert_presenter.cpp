#include "platform/linux/gtk_alert_presenter.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/linux/gtk_alert.hpp"

namespace telmon::platform::linux_desktop {

namespace {

constexpr const char* kAlertLibrary = "libtelmon-gtk-alert.so";

using RunAlert = decltype(&telmon_run_gtk_alert);

// The alert's library beside the running executable, loaded once; it is never
// unloaded, as GTK cannot be.
RunAlert loadAlert() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  void* library = ::dlopen((executable.parent_path() / kAlertLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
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
  std::cerr << message << ": " << informative << '\n';
}

}  // namespace telmon::platform::linux_desktop
