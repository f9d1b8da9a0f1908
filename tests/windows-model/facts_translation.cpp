/*
 * Carries one desktop between two vocabularies, macOS's as the scenarios are written and Windows'
 * as the adapter sees it, so that two journals of one launch can be compared as plain lines. A
 * scenario is rewritten into Windows' facts before the launch; afterwards the adapter's journal is
 * written back and the simulated one loses the calls Windows does not make. Both directions build
 * their paths with the same helpers, so what was put in is exactly what is looked for on the way
 * back. Desktops that do not fit Windows are either refused with a reason or, when generated,
 * repaired on the same points. No state is kept between calls.
 */
#include "facts_translation.hpp"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "automation/command_text.hpp"
#include "platform/macos/macos_facts.hpp"
#include "platform/utf_conversion.hpp"
#include "platform/windows/windows_facts.hpp"

namespace telmon::windows_model {

namespace macos = platform::macos;
namespace windows = platform::windows_desktop;

namespace {

std::string macosScript(const std::string& home) { return automation::scriptPath(home, macos::kScriptRelativePath, '/'); }

std::string windowsScript(const std::string& home) {
  return automation::scriptPath(roamingFolderFor(home), windows::kScriptRelativePath, '\\');
}

// A record without an identifier is not Resolve's. The comparison is exact, so case counts here.
bool isResolveIdentifier(const std::optional<std::string>& identifier) {
  return identifier && std::find(macos::kResolveBundleIdentifiers.begin(), macos::kResolveBundleIdentifiers.end(),
                                 *identifier) != macos::kResolveBundleIdentifiers.end();
}

// A backward search from position 0 can match at the start alone, so a later occurrence does not
// count.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` is found at every position, so the loop below would not end.
  if (from.empty()) return;
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// "/Users/ada" gives "C:\Users\ada\AppData\Roaming". Empty parts are skipped, so "/Users/ada/"
// gives the same folder: the mapping cannot be inverted, and translating back needs the scenario's
// own home.
std::string roamingFolderFor(const std::string& home) {
  std::string folder = "C:";
  std::istringstream parts(home);
  for (std::string part; std::getline(parts, part, '/');) {
    if (!part.empty()) folder.append("\\").append(part);
  }
  return folder + "\\AppData\\Roaming";
}

simulated::Desktop windowsDesktop(const simulated::Desktop& scenario) {
  simulated::Desktop desktop = scenario;
  for (simulated::RunningApplication& record : desktop.runningApplications) {
    if (isResolveIdentifier(record.bundleIdentifier)) record.bundleIdentifier = std::string(windows::kResolveExecutableNames[0]);
  }
  desktop.homeDirectory = roamingFolderFor(scenario.homeDirectory);
  // Looked up in the untouched scenario, because the copy's home is already the roaming folder.
  // The macOS path is erased as well, so that the script exists in one place and asking for it at
  // the old path fails.
  if (scenario.existingPaths.contains(macosScript(scenario.homeDirectory))) {
    desktop.existingPaths.erase(macosScript(scenario.homeDirectory));
    desktop.existingPaths.insert(windowsScript(scenario.homeDirectory));
  }
  return desktop;
}

std::optional<std::string> notComparable(const simulated::Desktop& scenario) {
  if (scenario.keyEventFailure != simulated::KeyEventFailure::None) {
    return "a key event that cannot be made (macOS only; Windows makes no event before pressing Return)";
  }
  std::set<platform::ProcessId> pids;
  for (const simulated::RunningApplication& record : scenario.runningApplications) {
    if (!pids.insert(record.pid).second) return "two running applications with one pid (Windows has one process a pid)";
  }
  const std::string& home = scenario.homeDirectory;
  // Bytes that are not valid UTF-8 do not survive the trip through UTF-16 unchanged. A NUL is
  // valid in both encodings, so it needs its own test.
  if (home.find('\0') != std::string::npos || platform::utf16ToUtf8(platform::utf8ToUtf16(home)) != home) {
    return "a home directory that is not valid UTF-8 or holds a NUL (Windows' folders are UTF-16)";
  }
  return std::nullopt;
}

namespace {

// Whether a window listed under `node` can be relied on to stay listed: not
// hidden, and no reaction hides it (a node not described is always listed).
bool alwaysListed(const simulated::Desktop& desktop, const std::string& node) {
  const auto found = desktop.nodes.find(node);
  if (found != desktop.nodes.end() && found->second.hidden) return false;
  // A Hide reaction counts whether or not the launch would trigger it. Erring this way costs at
  // most one added window.
  return std::none_of(desktop.reactions.begin(), desktop.reactions.end(), [&node](const simulated::Reaction& reaction) {
    return reaction.target == node && reaction.effect == simulated::Reaction::Effect::Hide;
  });
}

}  // namespace

simulated::Desktop comparableDesktop(simulated::Desktop scenario) {
  scenario.keyEventFailure = simulated::KeyEventFailure::None;
  std::set<platform::ProcessId> pids;
  // The set is captured by reference, so it is shared even if the algorithm copies the predicate.
  // Of the pids 5, 7, 5 the last record goes.
  std::erase_if(scenario.runningApplications,
                [&pids](const simulated::RunningApplication& record) { return !pids.insert(record.pid).second; });
  // On Windows a menu bar is a window's: an application element that has one
  // (or a read of one) lists its windows without fail, one of them always.
  for (const simulated::RunningApplication& record : scenario.runningApplications) {
    if (!record.element) continue;
    const auto found = scenario.nodes.find(*record.element);
    if (found == scenario.nodes.end()) continue;
    simulated::Node& application = found->second;
    if (!application.menuBar && !application.attributes.contains("AXMenuBar")) continue;
    application.attributes.erase("AXWindows");
    const bool listed = std::any_of(application.windows.begin(), application.windows.end(),
                                    [&scenario](const std::string& window) { return alwaysListed(scenario, window); });
    // The added name is normally not described, so alwaysListed accepts it: a second record with
    // the same element finds it there and adds no other.
    if (!listed) application.windows.emplace_back("menu-bar-window");
  }
  // Taken before the home is repaired. If the script exists under the old path it must also exist
  // under the new one, or the repair would turn a desktop with the script into one without it.
  const std::string oldScript = macosScript(scenario.homeDirectory);
  std::string home = platform::utf16ToUtf8(platform::utf8ToUtf16(scenario.homeDirectory));
  std::erase(home, '\0');
  if (scenario.existingPaths.contains(oldScript)) scenario.existingPaths.insert(macosScript(home));
  scenario.homeDirectory = std::move(home);
  return scenario;
}

std::vector<std::string> normalisedSimulatedJournal(const simulated::Journal& journal) {
  std::vector<std::string> lines;
  const simulated::JournalEntry* previous = nullptr;
  for (const simulated::JournalEntry& entry : journal) {
    // `previous` moves on for dropped entries too, so "right after" is judged on the journal as
    // recorded, not on the lines kept.
    const simulated::JournalEntry* before = std::exchange(previous, &entry);
    // The launcher reads the menu bar right after the windows only when they
    // listed none (else it reads each window's children first): Windows,
    // whose menu bar belongs to a window, then has none to search.
    if (before != nullptr && entry.call == simulated::Call::Read && before->call == simulated::Call::Read) {
      // The text before the match is "read <node>", so the windows read has to be of the same node
      // for the line to be dropped.
      const std::size_t menuBar = entry.text.find(" AXMenuBar -> ");
      if (menuBar != std::string::npos && startsWith(before->text, entry.text.substr(0, menuBar) + " AXWindows -> ")) {
        continue;
      }
    }
    switch (entry.call) {
      case simulated::Call::ActivationPolicy:
      case simulated::Call::CreateApplicationElement:
      case simulated::Call::BundleIdentifier:
      case simulated::Call::ProcessIdentifier:
      // This continues the loop over the journal, not just the switch, so the entry adds no line.
      case simulated::Call::CreateKeyEvent: continue;
      default: lines.push_back(entry.text);
    }
  }
  return lines;
}

std::vector<std::string> normalisedWindowsJournal(const simulated::Journal& journal,
                                                  const simulated::Desktop& scenario) {
  const std::string& home = scenario.homeDirectory;
  const std::string roaming = roamingFolderFor(home);
  const std::string windowsPath = windowsScript(home);
  const std::string macosPath = macosScript(home);
  std::vector<std::string> lines;
  std::optional<std::string> writtenValueOf;  // the node whose AXValue the last line wrote
  for (const simulated::JournalEntry& entry : journal) {
    std::string line = entry.text;
    // Taken and cleared at every entry, so a read is a read-back only directly after its write; a
    // second read of the value stays in the journal.
    const std::optional<std::string> justWritten = std::exchange(writtenValueOf, std::nullopt);
    switch (entry.call) {
      case simulated::Call::HomeDirectory:
        // The whole line must match. Another folder is left as it is and shows up as a difference.
        if (line == "home-directory -> " + roaming) line = "home-directory -> " + home;
        break;
      case simulated::Call::FileExists:
        if (startsWith(line, "file-exists " + windowsPath + " -> ")) {
          line = "file-exists " + macosPath + line.substr(("file-exists " + windowsPath).size());
        }
        break;
      case simulated::Call::SetAttribute:
        replaceAll(line, automation::commandText(windowsPath), automation::commandText(macosPath));
        // Read back after every write that reached the element: Qt answers
        // S_OK to a write it ignored.
        if (!line.ends_with(" -> " + std::to_string(platform::kCannotComplete)) &&
            line.find(" AXValue \"") != std::string::npos) {
          // "set " is four characters and the node's name follows: `set field AXValue "x"` gives
          // "field". The position found counts from the start of the line, hence the second 4.
          writtenValueOf = line.substr(4, line.find(" AXValue \"") - 4);
        }
        break;
      case simulated::Call::Read:
        if (justWritten && startsWith(line, "read " + *justWritten + " AXValue -> ")) continue;
        break;
      case simulated::Call::Alert:
        replaceAll(line, std::string(windows::kUiAutomationUnavailable), std::string(macos::kNoPermission));
        break;
      default: break;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace telmon::windows_model
