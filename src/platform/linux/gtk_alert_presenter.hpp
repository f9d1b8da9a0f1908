#pragma once
// The Linux desktop's alerts: the GTK 3 dialog of libtelmon-gtk-alert.so,
// loaded from beside the executable, or from where an installation puts it,
// when an alert is due. When it cannot be
// loaded, or no display can be opened, the alert's text goes to standard
// error instead, so that a failure is never silent.

#include <string_view>

#include "platform/linux/alert_presenter.hpp"

namespace telmon::platform::linux_desktop {

class GtkAlertPresenter final : public AlertPresenter {
 public:
  void prepareProcess() override {}
  // The dialog brings itself in front when it opens.
  void comeToFront() override {}
  void showAlert(std::string_view messageText, std::string_view informativeText,
                 std::string_view buttonTitle) override;
};

}  // namespace telmon::platform::linux_desktop
