/*
 * Shows an alert through the dialog library, and writes it to standard error when the library, its
 * function or a display is not to be had.
 */
#include "platform/linux/alert/gtk_alert_presenter.hpp"

#include <cstdio>
#include <string>

#include "platform/linux/alert/gtk_alert.hpp"
#include "platform/linux/alert/standard_error_alert.hpp"

namespace telmon::platform::linux_desktop {

namespace {

constexpr const char* kAlertLibrary = "libtelmon-gtk-alert.so";

using RunAlert = decltype(&telmon_run_gtk_alert);

}  // namespace

void GtkAlertPresenter::showAlert(std::string_view messageText, std::string_view informativeText,
                                  std::string_view buttonTitle) {
  // The library takes C strings, and a string_view need not end in a NUL.
  const std::string message(messageText);
  const std::string informative(informativeText);
  const std::string button(buttonTitle);
  // A failed load leaves this empty, so the next alert tries again.
  if (!alertLibrary_) alertLibrary_ = loadPrivateLibrary(kAlertLibrary).library;
  const RunAlert runAlert = alertLibrary_ ? alertLibrary_->function<RunAlert>("telmon_run_gtk_alert") : nullptr;
  // False means nothing was shown, so the text is still due.
  if (runAlert != nullptr && runAlert(message.c_str(), informative.c_str(), button.c_str())) return;
  const std::string text = standardErrorAlert(message, informative);
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), stderr));
}

}  // namespace telmon::platform::linux_desktop
