#pragma once
// The failure alert, as the Linux desktop shows it. The toolkit that draws it
// lives outside the adapter: the adapter only forwards the three alert
// operations of the platform interface to whatever presenter it was given.

#include <string_view>

namespace telmon::platform::linux_desktop {

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;

  // Called first of all, `--check` included: it may set up the process, but
  // must open neither a display nor a bus.
  virtual void prepareProcess() = 0;
  // The next alert must open in front of every window, Resolve's included.
  virtual void comeToFront() = 0;
  // Shows a modal alert with one button; returns once it was dismissed.
  virtual void showAlert(std::string_view messageText, std::string_view informativeText,
                         std::string_view buttonTitle) = 0;
};

}  // namespace telmon::platform::linux_desktop
