/*
 * Prepares a home folder, runs the launcher against it and gathers what the run left behind for
 * tests to compare. A Home must exist before launch, which hands its folder to the process as HOME
 * and then polls the accessibility bus until the process ends or time runs out. The installed
 * script's place and the expected command both come from automation::scriptPath, so the two agree.
 */
#include "launch_support.hpp"

#include "automation/command_text.hpp"
#include "platform/linux/linux_facts.hpp"
#include "wait_until.hpp"

namespace telmon::e2e {

namespace fs = std::filesystem;
namespace facts = platform::linux_desktop;

fs::path standInPath() {
  const char* other = std::getenv("TELMON_E2E_STAND_IN");
  // A variable set to an empty string counts as unset.
  return other != nullptr && *other != '\0' ? fs::path(other) : fs::path(TELMON_STAND_IN_PATH);
}

// parent_ is declared before path_, so it is already constructed when path_ is derived from it;
// swapping the two members would break this.
Home::Home(std::string_view folderName, bool scriptInstalled) : path_(parent_.path() / folderName) {
  fs::create_directories(path_);
  if (!scriptInstalled) return;
  const fs::path script = automation::scriptPath(path_.string(), facts::kScriptRelativePath);
  fs::create_directories(fs::path(script).parent_path());
  fs::copy_file(TELMON_FIXTURE_SCRIPT, script);
}

std::string Home::command() const {
  return automation::commandText(automation::scriptPath(path_.string(), facts::kScriptRelativePath));
}

LaunchOutcome launch(const AtspiProbe& probe, const Home& home, ChildProcess::Environment environment,
                     const ChildProcess::Output& output) {
  const auto started = std::chrono::steady_clock::now();
  environment.emplace_back("HOME", home.path().string());
  ChildProcess launcher({TELMON_LAUNCHER_PATH}, environment, {"TELMON_SIMULATED_DESKTOP"}, output);
  LaunchOutcome outcome;
  waitUntil(kLaunchTimeout, [&] {
    // Checked before the bus is read, so a launch that ends without an alert stops the wait.
    if (!launcher.running()) return true;
    std::vector<TopLevel> windows;
    try {
      windows = probe.topLevels(launcher.pid());
    } catch (const AtspiError&) {
      return false;  // another application went away while the list was read: look again
    }
    for (const TopLevel& window : windows) {
      if (!window.showing || (window.role != "dialog" && window.role != "alert")) continue;
      // Read before OK is pressed, while the dialog still exists.
      const DialogContent dialog = probe.readDialog(window.element);
      outcome.alerts.push_back({dialog.title, dialog.labels, dialog.buttons});
      probe.pressButton(window.element, "OK");
      // Dismissed: what comes next is the process ending.
      if (!waitUntil(kTimeout, [&] { return !launcher.running(); })) return false;
      return true;
    }
    return false;
  });
  outcome.status = launcher.exitStatus();
  outcome.took = std::chrono::steady_clock::now() - started;
  return outcome;
}

Alert alertWith(std::string_view sentence) {
  Alert alert{"Telmon Captions", {"Telmon Captions", std::string(sentence)}, {"OK"}};
  // IsAlert compares labels in order, so the extra one goes first: title, title, sentence.
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) alert.labels.insert(alert.labels.begin(), "Telmon Captions");
  return alert;
}

std::vector<std::string> submissions(const StandInProcess& standIn) {
  std::vector<std::string> lines;
  bool started = false;
  for (const std::string& line : standIn.logLines()) {
    // Stays true from the first submission on: a log of "ran", "received: x", "ran" yields only
    // the last two lines.
    started = started || line.starts_with("received: ");
    if (started && (line.starts_with("received: ") || line == "ran" || line.starts_with("error: "))) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::optional<std::string> activeWindowTitle(const AtspiProbe& probe, pid_t pid) {
  for (const TopLevel& window : probe.topLevels(pid)) {
    if (hasState(window.element, ATSPI_STATE_ACTIVE)) return window.title;
  }
  return std::nullopt;
}

}  // namespace telmon::e2e
