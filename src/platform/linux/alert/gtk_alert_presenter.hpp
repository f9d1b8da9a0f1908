#pragma once
// The Linux desktop's alerts: the GTK 3 dialog of libtelmon-gtk-alert.so, a
// private library (private_library.hpp) loaded when an alert is due. When it cannot be
// loaded, or no display can be opened, the alert's text goes to standard
// error instead, so that a failure is never silent.

#include <optional>
#include <string_view>

#include "platform/linux/alert/alert_presenter.hpp"
#include "platform/linux/alert/private_library.hpp"

namespace telmon::platform::linux_desktop {

class GtkAlertPresenter final : public AlertPresenter {
 public:
  void prepareProcess() override {}
  // The dialog brings itself in front when it opens.
  void comeToFront() override {}
  void showAlert(std::string_view messageText, std::string_view informativeText,
                 std::string_view buttonTitle) override;

 private:
  // Loaded at the first alert (GTK stays mapped: see LoadedLibrary).
  std::optional<LoadedLibrary> alertLibrary_;
};

}  // namespace telmon::platform::linux_desktop
