#include "shell/failure_alert.hpp"

#include "automation/sentences.hpp"

namespace telmon::shell {

void showFailureAlert(platform::Platform& platform, std::string_view sentence) {
  // Resolve was probably brought to the front by the launch; without this the
  // alert would open behind it.
  platform.activateIgnoringOtherApps();
  platform.runAlert(automation::sentences::kAlertTitle, sentence, "OK");
}

}  // namespace telmon::shell
