/*
 * Turns one run into an exit status: the activation policy is set, then either the version line is
 * written or the launch runs, and a launch that throws ends in an alert and status 1.
 */
#include "shell/run_launcher.hpp"

#include <algorithm>
#include <exception>

#include "automation/launch.hpp"
#include "automation/launch_error.hpp"
#include "shell/failure_alert.hpp"
#include "shell/version.hpp"

namespace telmon::shell {

namespace {
constexpr int kSuccessStatus = 0;
constexpr int kFailureStatus = 1;
}  // namespace

// Only a whole argument matches: "--check=1" does not count.
bool isVersionProbe(std::span<const std::string> arguments) {
  // The program's own path is compared like every other argument.
  return std::find(arguments.begin(), arguments.end(), "--check") != arguments.end();
}

int answerVersionProbe(std::ostream& standardOutput) {
  standardOutput << kVersionLine << '\n';
  standardOutput.flush();
  return kSuccessStatus;
}

int answerVersionProbe(std::FILE* standardOutput) {
  // Written by length, so no terminating null is needed; a failed write leaves the status at 0.
  static_cast<void>(std::fwrite(kVersionLine.data(), 1, kVersionLine.size(), standardOutput));
  static_cast<void>(std::fputc('\n', standardOutput));
  static_cast<void>(std::fflush(standardOutput));
  return kSuccessStatus;
}

int runLauncher(platform::Platform& platform, std::span<const std::string> arguments, std::ostream& standardOutput) {
  // First of all, so that not even the version probe shows a Dock icon.
  platform.setAccessoryActivationPolicy();

  if (isVersionProbe(arguments)) return answerVersionProbe(standardOutput);

  // Covers the launch alone: an exception from the alert itself leaves this function.
  try {
    automation::launch(platform);
    return kSuccessStatus;
  } catch (const automation::LaunchError& failure) {
    showFailureAlert(platform, failure.message());
  } catch (const std::exception& failure) {
    showFailureAlert(platform, failure.what());
  }
  return kFailureStatus;
}

}  // namespace telmon::shell
