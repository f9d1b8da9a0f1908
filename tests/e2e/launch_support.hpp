#pragma once
// What the end-to-end launch tests share: a home folder with the plug-in
// installed or not, one run of the real launcher with its alert read and
// dismissed through the bus, what the stand-in's Console received, and which
// stand-in they run (Qt 5 by default; TELMON_E2E_STAND_IN names another
// build of it, the Qt 6 one).

#include <gmock/gmock.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "atspi_probe.hpp"
#include "child_process.hpp"
#include "stand_in_process.hpp"

namespace telmon::e2e {

using namespace std::chrono_literals;

// Bounds for what must happen; a passing run waits only as long as it takes.
inline constexpr milliseconds kTimeout = 15s;
// The longest launch: 0.5 s settle, two presses, 50 looks and the alert.
inline constexpr milliseconds kLaunchTimeout = 40s;
inline constexpr const char* kPluginWindow = "TELMON CAPTIONS \u00b7 Captions";

// The stand-in executable the tests start.
std::filesystem::path standInPath();

// A home folder of the case's own, the plug-in installed in it or not.
class Home {
 public:
  Home(std::string_view folderName, bool scriptInstalled);
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::string command() const;  // what the launcher types for this home

 private:
  TemporaryDirectory parent_;
  std::filesystem::path path_;
};

struct Alert {
  std::string title;
  std::vector<std::string> labels;
  std::vector<std::string> buttons;

  friend std::ostream& operator<<(std::ostream& out, const Alert& alert) {
    return out << "alert \"" << alert.title << "\" " << ::testing::PrintToString(alert.labels) << " "
               << ::testing::PrintToString(alert.buttons);
  }
};

struct LaunchOutcome {
  std::optional<int> status;  // nothing: it did not end within the bound
  std::vector<Alert> alerts;  // each one read, then dismissed with its button
  std::chrono::steady_clock::duration took{};
};

// Runs the launcher on the real desktop (its default) until it ends. An alert
// it shows is read through the bus and dismissed with "OK", as a user would.
LaunchOutcome launch(const AtspiProbe& probe, const Home& home, ChildProcess::Environment environment = {},
                     const ChildProcess::Output& output = {});

// The one alert of a failed launch, as the user sees it. Under Wayland GTK
// draws the dialog's title bar itself, and its title is one more label.
Alert alertWith(std::string_view sentence);

MATCHER_P(IsAlert, expected, "") {
  return arg.title == expected.title && arg.labels == expected.labels && arg.buttons == expected.buttons;
}

// What the Console received and how each line ended ("ran" or "error: …").
std::vector<std::string> submissions(const StandInProcess& standIn);

// The title of the process's top-level window that its toolkit reports active
// (focused by the desktop), if one is.
std::optional<std::string> activeWindowTitle(const AtspiProbe& probe, pid_t pid);

}  // namespace telmon::e2e
