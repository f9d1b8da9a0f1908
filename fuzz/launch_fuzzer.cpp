// Runs the launcher's whole process on a desktop made from the fuzzer's bytes
// and aborts when the run breaks a promise the launcher makes on every desktop:
// nothing leaked, one known sentence or none, only the pauses the sequence
// has, no write or key press after a refusal, Return only into Resolve and
// only after the command was typed, exactly the command typed, and the
// Console reported closed exactly when, read anew, it holds no text area.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/macos/macos_facts.hpp"
#include "automation/blank_text.hpp"
#include "automation/command_text.hpp"
#include "automation/sentences.hpp"
#include "desktop_from_bytes.hpp"
#include "platform/simulated/simulated_platform.hpp"
#include "shell/run_launcher.hpp"

namespace {

using namespace telmon;
using simulated::Call;
using simulated::Desktop;
using simulated::Journal;
namespace sentences = automation::sentences;

constexpr std::string_view kResolveId = "com.blackmagic-design.DaVinciResolve";
constexpr std::string_view kLiteId = "com.blackmagic-design.DaVinciResolveLite";
constexpr std::string_view kPluginWindowTitlePrefix = "TELMON CAPTIONS \u00B7";

constexpr std::int64_t kSettle = 500'000;
constexpr std::int64_t kAfterPress = 250'000;
constexpr std::int64_t kBetweenLooks = 100'000;
constexpr std::int64_t kAfterReturn = 400'000;
constexpr int kLooks = 50;

// One run, looked at while the simulated desktop is still there.
struct Run {
  const Desktop& input;
  int status = -1;
  std::string standardOutput;
  const Journal& journal;
  std::int64_t liveObjects = 0;
  std::int64_t elapsed = 0;
  const Desktop* after = nullptr;
};

[[noreturn]] void breach(const Run& run, const std::string& what) {
  std::fprintf(stderr, "\n==== launcher breach: %s\n", what.c_str());
  std::fprintf(stderr, "status %d, %lld us paused, %lld live objects; journal:\n", run.status,
               static_cast<long long>(run.elapsed), static_cast<long long>(run.liveObjects));
  for (const auto& entry : run.journal) std::fprintf(stderr, "| %s\n", entry.text.c_str());
  std::abort();
}

std::string alertLine(std::string_view sentence) {
  return "alert \"Telmon Captions\" \"" + std::string(sentence) + "\" [OK]";
}

// The text a node answers for an attribute the desktop programs, if a text
// read that succeeds is what it answers.
std::optional<std::string> storedText(const Desktop& desktop, const std::string& node, const std::string& name) {
  const auto found = desktop.nodes.find(node);
  if (found == desktop.nodes.end()) return std::nullopt;
  const auto read = found->second.attributes.find(name);
  if (read == found->second.attributes.end() || read->second.code != platform::kSuccess || !read->second.value) {
    return std::nullopt;
  }
  const auto* text = std::get_if<std::string>(&read->second.value->content);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The record the launcher must choose: the first listed with either identifier.
const simulated::RunningApplication* chosenResolve(const Desktop& desktop) {
  for (const auto& app : desktop.runningApplications) {
    if (app.bundleIdentifier && (*app.bundleIdentifier == kResolveId || *app.bundleIdentifier == kLiteId)) return &app;
  }
  return nullptr;
}

// The node a "perform" or "set" line names: the word after the verb.
std::string nodeOfLine(const std::string& line) {
  const std::size_t start = line.find(' ') + 1;
  return line.substr(start, line.find(' ', start) - start);
}

bool endsWith(const std::string& text, std::string_view tail) { return text.ends_with(tail); }

// The height the launcher reads for a node: a stored size's, or zero.
double heightOf(const Desktop& desktop, const std::string& node) {
  const auto found = desktop.nodes.find(node);
  if (found == desktop.nodes.end()) return 0;
  const auto read = found->second.attributes.find("AXSize");
  if (read == found->second.attributes.end() || read->second.code != platform::kSuccess || !read->second.value) return 0;
  const auto* size = std::get_if<simulated::SizeValue>(&read->second.value->content);
  return size ? size->height : 0;
}

// The command line is the text area of least height among the Console
// window's children as last read before writing, the earliest on a tie. The
// children are the role reads that follow that read. With a NaN height
// "least" depends on the order of comparison, so only NaN-free cases are held.
void checkCommandLineChoice(const Run& run, std::size_t firstWrite, const std::string& commandLine) {
  const Journal& journal = run.journal;
  std::size_t childrenRead = firstWrite;
  while (childrenRead > 0 && !(journal[childrenRead].call == Call::Read &&
                               journal[childrenRead].text.find(" AXChildren -> 0") != std::string::npos)) {
    --childrenRead;
  }
  const std::string window = nodeOfLine(journal[childrenRead].text);
  bool raised = false;
  for (std::size_t index = childrenRead; index < firstWrite; ++index) {
    raised = raised || journal[index].text.starts_with("perform " + window + " AXRaise -> ");
  }
  if (!raised) breach(run, "wrote into a Console window that was not raised first");
  std::vector<std::string> textAreas;
  for (std::size_t index = childrenRead + 1;
       index < firstWrite && journal[index].call == Call::Read && journal[index].text.find(" AXRole -> ") != std::string::npos;
       ++index) {
    const std::string child = nodeOfLine(journal[index].text);
    if (storedText(run.input, child, "AXRole") == "AXTextArea") textAreas.push_back(child);
  }
  if (std::find(textAreas.begin(), textAreas.end(), commandLine) == textAreas.end()) {
    breach(run, "wrote into a node that is not a text area of the Console window");
  }
  std::optional<std::string> least;
  double leastHeight = 0;
  for (const std::string& area : textAreas) {
    const double height = heightOf(run.input, area);
    if (std::isnan(height)) return;
    if (!least || height < leastHeight) least = area, leastHeight = height;
  }
  if (least != commandLine) breach(run, "the command line chosen is not the first text area of least height");
}

std::set<std::int64_t> pauseSums(std::int64_t base, int mostLooks) {
  std::set<std::int64_t> sums;
  for (int looks = 0; looks <= mostLooks; ++looks) sums.insert(base + looks * kBetweenLooks);
  return sums;
}

// Every total of pauses a whole run may add up to, by how the run ended.
struct PauseSums {
  std::set<std::int64_t> beforeSettle{0};
  std::set<std::int64_t> pluginWindow{kSettle};
  std::set<std::int64_t> menuBar{kSettle};
  std::set<std::int64_t> menuPath{kSettle, kSettle + kAfterPress};
  std::set<std::int64_t> didNotOpen{kSettle + 2 * kAfterPress + kLooks * kBetweenLooks};
  // Found at once, or after both presses and the looks before the one that found it.
  std::set<std::int64_t> submission = [] {
    auto sums = pauseSums(kSettle + 2 * kAfterPress, kLooks - 1);
    sums.insert(kSettle);
    return sums;
  }();
  std::set<std::int64_t> submitted = [] {
    auto sums = pauseSums(kSettle + 2 * kAfterPress + kAfterReturn, kLooks - 1);
    sums.insert(kSettle + kAfterReturn);
    return sums;
  }();
  std::set<std::int64_t> all = [this] {
    std::set<std::int64_t> sums;
    for (const auto* part : {&beforeSettle, &pluginWindow, &menuBar, &menuPath, &didNotOpen, &submission, &submitted}) {
      sums.insert(part->begin(), part->end());
    }
    return sums;
  }();
};

const PauseSums& pauseSums() {
  static const PauseSums sums;
  return sums;
}

void check(const Run& run) {
  const Desktop& input = run.input;
  const Journal& journal = run.journal;

  if (run.liveObjects != 0) breach(run, std::to_string(run.liveObjects) + " platform objects left alive");
  if (journal.empty() || journal.front().text != "activation-policy accessory") {
    breach(run, "the activation policy is not the first thing set");
  }
  if (!run.standardOutput.empty()) breach(run, "a launch wrote to standard output");

  // ---- The outcome: success and silence, or one known sentence.
  std::vector<std::size_t> alerts;
  std::vector<std::size_t> activations;
  for (std::size_t index = 0; index < journal.size(); ++index) {
    if (journal[index].call == Call::Alert) alerts.push_back(index);
    if (journal[index].call == Call::Activate) activations.push_back(index);
  }
  std::optional<std::string_view> sentence;
  if (run.status == 0) {
    if (!alerts.empty() || !activations.empty()) breach(run, "status 0 with an alert");
  } else if (run.status == 1) {
    if (alerts.size() != 1) breach(run, "status 1 with " + std::to_string(alerts.size()) + " alerts");
    for (std::string_view known : sentences::kAll) {
      if (journal[alerts[0]].text == alertLine(known)) sentence = known;
    }
    if (journal[alerts[0]].text == alertLine(platform::macos::kNoPermission)) sentence = platform::macos::kNoPermission;
    if (!sentence) breach(run, "an alert that is not one of the launcher's sentences");
    if (alerts[0] != journal.size() - 1) breach(run, "the desktop was used after the alert");
    if (activations.size() != 1 || activations[0] + 1 != alerts[0]) {
      breach(run, "the alert was not brought in front just before it ran");
    }
  } else {
    breach(run, "exit status " + std::to_string(run.status));
  }
  const auto ended = [&](std::string_view wanted) { return sentence && *sentence == wanted; };

  const simulated::RunningApplication* resolve = chosenResolve(input);
  if (!input.trusted != ended(platform::macos::kNoPermission)) breach(run, "permission and its sentence disagree");
  if (input.trusted && (resolve == nullptr) != ended(sentences::kResolveNotRunning)) {
    breach(run, "Resolve's presence and its sentence disagree");
  }

  // ---- Bringing Resolve forward: its own URL, once, when it has one.
  std::vector<std::string> openedUrls;
  for (const auto& entry : journal) {
    if (entry.call == Call::OpenUrl) openedUrls.push_back(entry.text);
  }
  if (input.trusted && resolve != nullptr) {
    if (resolve->bundleUrl ? openedUrls != std::vector<std::string>{"open-url " + *resolve->bundleUrl}
                           : !openedUrls.empty()) {
      breach(run, "Resolve's URL was not opened exactly once, or another was");
    }
  } else if (!openedUrls.empty()) {
    breach(run, "a URL was opened without a Resolve to bring forward");
  }

  // ---- The script: only its own path is asked about.
  const std::string script = automation::scriptPath(input.homeDirectory, platform::macos::kScriptRelativePath);
  const std::string command = automation::commandText(script);
  const bool installed = input.existingPaths.contains(script);
  for (const auto& entry : journal) {
    if (entry.call == Call::FileExists &&
        entry.text != "file-exists " + script + " -> " + (installed ? "yes" : "no")) {
      breach(run, "a path other than the script's was looked up");
    }
  }
  if (ended(sentences::kNotInstalled) && installed) breach(run, "an installed script was reported missing");

  // ---- Menu presses: "Workspace", then "Console", each by its exact title.
  std::vector<std::size_t> presses;
  std::vector<std::size_t> raises;
  for (std::size_t index = 0; index < journal.size(); ++index) {
    if (journal[index].call != Call::Perform) continue;
    if (journal[index].text.find(" AXPress -> ") != std::string::npos) presses.push_back(index);
    if (journal[index].text.find(" AXRaise -> ") != std::string::npos) raises.push_back(index);
  }
  if (presses.size() > 2) breach(run, "more than two menu presses");
  constexpr std::string_view kMenuPath[] = {"Workspace", "Console"};
  for (std::size_t step = 0; step < presses.size(); ++step) {
    const std::string& line = journal[presses[step]].text;
    if (storedText(input, nodeOfLine(line), "AXTitle") != std::string(kMenuPath[step])) {
      breach(run, "pressed a menu item not titled \"" + std::string(kMenuPath[step]) + "\"");
    }
    // "Cannot complete" may have worked (a menu tracking): the sequence goes on.
    const bool mayHaveWorked = endsWith(line, " -> 0") || endsWith(line, " -> -25204");
    if (step == 0 && presses.size() == 2 && !mayHaveWorked) breach(run, "went on after a failed press");
    if (step + 1 == presses.size() && ended(sentences::kCouldNotOpenConsole) && mayHaveWorked) {
      breach(run, "reported the Console unopenable after a press that may have worked");
    }
  }
  if (ended(sentences::kCouldNotOpenConsole) && presses.empty()) breach(run, "reported a failed press without one");

  // ---- Writes: the focus, then the command, into one text area, and only on
  // the way to pressing Return.
  std::vector<std::size_t> sets;
  std::vector<std::size_t> posts;
  for (std::size_t index = 0; index < journal.size(); ++index) {
    if (journal[index].call == Call::SetAttribute) sets.push_back(index);
    if (journal[index].call == Call::PostKeyEvent) posts.push_back(index);
  }
  const bool throughConsole = run.status == 0 && !posts.empty();
  // "No longer open" is said before writing (the Console's children read anew
  // hold no text area) or right before Return (the focus read found another
  // element, and the windows no longer list the Console).
  const bool focusWasRead = std::ranges::any_of(journal, [](const auto& entry) {
    return entry.call == Call::Read && entry.text.find(" AXFocusedUIElement -> ") != std::string::npos;
  });
  const bool closedBeforeWriting = ended(sentences::kConsoleNoLongerOpen) && !focusWasRead;
  const bool closedAtReturn = ended(sentences::kConsoleNoLongerOpen) && focusWasRead;
  const bool mayWrite = throughConsole || ended(sentences::kCouldNotFocus) || ended(sentences::kConsoleLostFocus) ||
                        closedAtReturn || ended(sentences::kCouldNotPressReturn);
  if (!mayWrite && !sets.empty()) breach(run, "an attribute was written on a run that must not write");
  std::optional<std::size_t> commandWritten;
  std::string commandLine;
  if (!sets.empty()) {
    commandLine = nodeOfLine(journal[sets[0]].text);
    const std::string focusOk = "set " + commandLine + " AXFocused true -> 0";
    const std::string valueOk = "set " + commandLine + " AXValue \"" + command + "\" -> 0";
    if (!journal[sets[0]].text.starts_with("set " + commandLine + " AXFocused true -> ")) {
      breach(run, "the first write is not the command line's focus");
    }
    if (journal[sets[0]].text != focusOk) {
      if (sets.size() != 1 || !ended(sentences::kCouldNotFocus)) breach(run, "went on after focusing failed");
    } else {
      if (sets.size() != 2) breach(run, "the command was not written exactly once after the focus");
      const std::string& written = journal[sets[1]].text;
      if (!written.starts_with("set " + commandLine + " AXValue \"" + command + "\" -> ")) {
        breach(run, "the text written is not exactly the command, or not into the focused text area");
      }
      if (written == valueOk) {
        commandWritten = sets[1];
      } else if (!ended(sentences::kCouldNotFocus)) {
        breach(run, "went on after writing the command failed");
      }
    }
    if (storedText(input, commandLine, "AXRole") != "AXTextArea") breach(run, "wrote into something not a text area");
    if (const auto before = storedText(input, commandLine, "AXValue"); before && !automation::isBlank(*before)) {
      breach(run, "wrote over text the user left in the command line");
    }
    if (!installed) breach(run, "wrote the command for a script that is not installed");
    checkCommandLineChoice(run, sets[0], commandLine);
  }
  if ((ended(sentences::kCouldNotFocus)) && (sets.empty() || commandWritten)) {
    breach(run, "a focus failure reported with no failed write");
  }

  // ---- The Console read anew before writing: "no longer open" exactly when
  // its children then hold no text area. The re-read is the last children
  // read of the run, and the role reads of its children follow it.
  const bool submitting = throughConsole || ended(sentences::kConsoleNoLongerOpen) ||
                          ended(sentences::kUnfinishedCommand) || ended(sentences::kNotInstalled) ||
                          ended(sentences::kCouldNotFocus) || ended(sentences::kConsoleLostFocus) ||
                          ended(sentences::kCouldNotPressReturn);
  if (submitting) {
    std::size_t next = journal.size();
    while (next > 0 && !(journal[next - 1].call == Call::Read &&
                         journal[next - 1].text.find(" AXChildren -> ") != std::string::npos)) {
      --next;
    }
    if (next == 0) breach(run, "a command was prepared without reading the Console's children");
    std::size_t textAreas = 0;
    for (; next < journal.size() && journal[next].call == Call::Read &&
           journal[next].text.find(" AXRole -> ") != std::string::npos;
         ++next) {
      if (storedText(input, nodeOfLine(journal[next].text), "AXRole") == "AXTextArea") ++textAreas;
    }
    if ((textAreas == 0) != closedBeforeWriting) {
      breach(run, "the Console reported no longer open when it held a text area, or the reverse");
    }
  }

  // ---- Right before Return, Resolve's focused element is read once, after the
  // command was written; a focus elsewhere ends the launch there.
  std::vector<std::size_t> focusReads;
  for (std::size_t index = 0; index < journal.size(); ++index) {
    if (journal[index].call == Call::Read && journal[index].text.find(" AXFocusedUIElement -> ") != std::string::npos) {
      focusReads.push_back(index);
    }
  }
  const bool returnDecided = throughConsole || ended(sentences::kConsoleLostFocus) || closedAtReturn ||
                             ended(sentences::kCouldNotPressReturn);
  if (focusReads.size() != (returnDecided ? 1U : 0U)) breach(run, "the focus was not read exactly once before Return");
  if (!focusReads.empty()) {
    if (!commandWritten || focusReads[0] < *commandWritten) breach(run, "the focus was read before the command was written");
    if (!posts.empty() && posts[0] < focusReads[0]) breach(run, "Return was posted before the focus was read");
    if (throughConsole && !endsWith(journal[focusReads[0]].text, " -> 0")) breach(run, "Return posted on a failed focus read");
  }
  if ((ended(sentences::kConsoleLostFocus) || closedAtReturn) && !posts.empty()) {
    breach(run, "a key was posted though the focus was elsewhere");
  }

  // ---- Return: key 36 down then up, only to the chosen Resolve, only after the command.
  if (!posts.empty()) {
    if (resolve == nullptr) breach(run, "a key was posted with no Resolve running");
    const std::string to = " to " + std::to_string(resolve->pid);
    const std::vector<std::string> expected{"post-key-event 36 down" + to, "post-key-event 36 up" + to};
    if (posts.size() > 2) breach(run, "more than two key events");
    for (std::size_t index = 0; index < posts.size(); ++index) {
      if (journal[posts[index]].text != expected[index]) breach(run, "a key event that is not Return, in order, to Resolve");
    }
    if (!commandWritten || posts[0] < *commandWritten) breach(run, "Return was pressed before the command was written");
  }
  if (ended(sentences::kCouldNotPressReturn)) {
    const std::size_t wantedPosts = input.keyEventFailure == simulated::KeyEventFailure::KeyUp ? 1 : 0;
    if (input.keyEventFailure == simulated::KeyEventFailure::None || !commandWritten || posts.size() != wantedPosts) {
      breach(run, "Return reported unpressed without a key event that could not be made");
    }
  }
  if (throughConsole) {
    if (posts.size() != 2) breach(run, "success without the key-up");
    if (storedText(*run.after, commandLine, "AXValue") != command) {
      breach(run, "the command line does not hold exactly the command afterwards");
    }
  }

  // ---- The plug-in window road: its window raised, nothing pressed or written.
  const bool pluginWindowRoad = run.status == 0 && posts.empty();
  if (pluginWindowRoad) {
    if (!presses.empty() || !sets.empty() || raises.size() != 1) breach(run, "the plug-in road did more than raise");
    const auto title = storedText(input, nodeOfLine(journal[raises[0]].text), "AXTitle");
    if (!title || !title->starts_with(kPluginWindowTitlePrefix)) breach(run, "raised a window not the plug-in's");
  }

  // ---- Time: only the sums of pauses the launch sequence has.
  const PauseSums& sums = pauseSums();
  if (!sums.all.contains(run.elapsed) || run.elapsed > 6'400'000) breach(run, "a total pause the sequence does not have");
  const std::set<std::int64_t>* allowed = nullptr;
  if (pluginWindowRoad) {
    allowed = &sums.pluginWindow;
  } else if (throughConsole) {
    allowed = &sums.submitted;
  } else if (ended(platform::macos::kNoPermission) || ended(sentences::kResolveNotRunning)) {
    allowed = &sums.beforeSettle;
  } else if (ended(sentences::kMenuBarUnavailable)) {
    allowed = &sums.menuBar;
  } else if (ended(sentences::kMenuPathNotFound) || ended(sentences::kCouldNotOpenConsole)) {
    allowed = &sums.menuPath;
  } else if (ended(sentences::kConsoleDidNotOpen)) {
    allowed = &sums.didNotOpen;
  } else {
    allowed = &sums.submission;
  }
  if (!allowed->contains(run.elapsed)) breach(run, "a total pause this outcome does not have");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Desktop input = fuzzing::desktopFromBytes({data, size});
  simulated::SimulatedPlatform platform(input);
  std::ostringstream output;
  const std::vector<std::string> arguments{"launcher"};
  const int status = shell::runLauncher(platform, arguments, output);
  check(Run{input, status, output.str(), platform.journal(), platform.liveObjects(), platform.elapsedMicroseconds(),
            &platform.desktop()});
  return 0;
}
