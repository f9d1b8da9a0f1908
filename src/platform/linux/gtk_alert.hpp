#pragma once
// The failure alert on a Linux desktop: a GTK 3 message dialog.

#include <string_view>

#include "platform/linux/alert_presenter.hpp"

namespace telmon::platform::linux_desktop {

// Shows a modal dialog titled `messageText`, whose primary text is
// `messageText` and secondary text `informativeText`, with the one button
// `buttonTitle`, in front of every other window, and returns once it is
// dismissed. GTK is started here, not before: a launch that succeeds never
// pays for it. When no display can be opened there is nowhere to show the
// dialog: the text goes to standard error instead.
void runGtkAlert(std::string_view messageText, std::string_view informativeText, std::string_view buttonTitle);

// The Linux desktop's alerts, drawn by GTK 3. Nothing is set up before an
// alert is due, and the dialog brings itself in front when it opens.
class GtkAlertPresenter final : public AlertPresenter {
 public:
  void prepareProcess() override {}
  void comeToFront() override {}
  void showAlert(std::string_view messageText, std::string_view informativeText,
                 std::string_view buttonTitle) override {
    runGtkAlert(messageText, informativeText, buttonTitle);
  }
};

}  // namespace telmon::platform::linux_desktop
