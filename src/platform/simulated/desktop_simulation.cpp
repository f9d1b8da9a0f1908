/*
 * Plays a desktop described as data: it answers reads, presses, writes and key events from the
 * Desktop it owns and journals them as lines of text. Elements are named by node id, running
 * applications by their index. Reads, successful writes and presses go through startReactions(),
 * which marks the matching reactions as started and then has settleReactions() apply those that
 * are due. Due means enough reads of "AXWindows" and enough time on a virtual clock that moves
 * only in pause(), so nothing waits for real. Effects change the nodes' hidden flags and the
 * focus, which later reads answer from.
 */
#include "platform/simulated/desktop_simulation.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/simulated/whole_rounding.hpp"

namespace telmon::simulated {

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 0.50 is written 0.5 and 2.0 is
// written 2.
std::string formatSeconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", seconds);
  return buffer;
}

const char* yesNo(bool answer) { return answer ? "yes" : "no"; }

const char* upDown(bool down) { return down ? "down" : "up"; }

// A delay on the virtual clock, in microseconds; one longer than the clock
// can count never ends.
std::optional<std::int64_t> delayMicroseconds(double seconds) {
  // The negated test sends NaN here along with zero and negative delays.
  if (!(seconds > 0)) return 0;
  const double micros = roundedToWhole(seconds * 1e6);
  // 2^63: the first count the clock cannot hold.
  if (micros >= 9223372036854775808.0) return std::nullopt;
  // The conversion is defined only because the range was tested first; 0.25 seconds gives 250000.
  return static_cast<std::int64_t>(micros);
}

// The first record is "#0": the number is the index itself.
std::string recordName(std::size_t index) { return std::string(1, '#').append(std::to_string(index)); }

// A written value as the journal shows it: a text in quotes, a Boolean as a word.
std::string shownValue(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value.content)) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "..." + std::string at -O2.
    std::string shown(1, '"');
    shown.append(*text).push_back('"');
    return shown;
  }
  if (const auto* flag = std::get_if<bool>(&value.content)) return *flag ? "true" : "false";
  // Numbers, lists, elements, sizes and points end up here, so two different numbers written look
  // alike in the journal.
  return "(a value of another kind)";
}

}  // namespace

// Delays are converted once, here; an empty one marks a reaction that can start but never comes
// due. The loop reads the member, since the parameter has been moved from.
DesktopSimulation::DesktopSimulation(Desktop desktop) : desktop_(std::move(desktop)) {
  for (const Reaction& reaction : desktop_.reactions) {
    reactions_.push_back({reaction, delayMicroseconds(reaction.afterSeconds)});
  }
}

void DesktopSimulation::note(Call call, std::string text) { journal_.push_back({call, std::move(text)}); }

void DesktopSimulation::recordExit(int status) { note(Call::Exit, "exit " + std::to_string(status)); }

void DesktopSimulation::setActivationPolicy(std::string_view policy) {
  note(Call::ActivationPolicy, "activation-policy " + std::string(policy));
}

void DesktopSimulation::activateIgnoringOtherApps() { note(Call::Activate, "activate ignoring other apps"); }

void DesktopSimulation::runAlert(std::string_view messageText, std::string_view informativeText,
                                 std::span<const std::string> buttonTitles) {
  std::string buttons;
  // The separator is chosen by whether anything has been written yet: "OK" and "Cancel" give "OK,
  // Cancel".
  for (const std::string& title : buttonTitles) buttons.append(buttons.empty() ? "" : ", ").append(title);
  note(Call::Alert, "alert \"" + std::string(messageText) + "\" \"" + std::string(informativeText) + "\" [" +
                        buttons + "]");
}

bool DesktopSimulation::isProcessTrusted() {
  note(Call::Trusted, std::string("trusted? ") + yesNo(desktop_.trusted));
  return desktop_.trusted;
}

std::string DesktopSimulation::applicationElement(ProcessId pid) {
  note(Call::CreateApplicationElement, "create-application-element " + std::to_string(pid));
  for (const RunningApplication& app : desktop_.runningApplications) {
    // A record with the right process id but no element does not end the search; a later one with
    // the same id may name it.
    if (app.pid == pid && app.element) return *app.element;
  }
  // A made-up id such as "pid:42" stands for a process without an element. Unless the desktop has
  // a node of that name, reading from it answers kCannotComplete.
  return "pid:" + std::to_string(pid);
}

Node* DesktopSimulation::findNode(const std::string& id) {
  auto found = desktop_.nodes.find(id);
  return found == desktop_.nodes.end() ? nullptr : &found->second;
}

const Node* DesktopSimulation::findNode(const std::string& id) const {
  auto found = desktop_.nodes.find(id);
  return found == desktop_.nodes.end() ? nullptr : &found->second;
}

// Whether the node shows: neither it nor any node that lists it, however
// far up (its window, its group...), is hidden. Hidden in a closed window is
// hidden. Each node is looked at once, so lists that hold one another end.
bool DesktopSimulation::shows(const std::string& id) const {
  // Walks upwards from the node through everything that lists it. One hidden lister is enough for
  // false, even if another lister shows. With a button in a group in a hidden window, the button
  // and the group pass and the window ends the walk.
  std::set<std::string> seen{id};
  std::vector<std::string> toLook{id};
  while (!toLook.empty()) {
    const std::string current = std::move(toLook.back());
    toLook.pop_back();
    const Node* node = findNode(current);
    if (node == nullptr || node->hidden) return false;
    // Nodes hold links to their children and windows only, so finding the listers means searching
    // all nodes.
    for (const auto& [listerId, lister] : desktop_.nodes) {
      const bool lists = std::find(lister.children.begin(), lister.children.end(), current) != lister.children.end() ||
                         std::find(lister.windows.begin(), lister.windows.end(), current) != lister.windows.end();
      if (lists && seen.insert(listerId).second) toLook.push_back(listerId);
    }
  }
  return true;
}

// An application's "AXFocusedUIElement": as programmed, or else the keyboard
// focus ("no value" while nothing holds it, or it does not show).
ProgrammedRead DesktopSimulation::focusedElementRead(const Node& application, const std::string& node) const {
  if (auto explicitRead = application.attributes.find("AXFocusedUIElement"); explicitRead != application.attributes.end()) {
    return explicitRead->second;
  }
  // Only the element of a running application can answer with the keyboard focus.
  if (!isApplicationElement(node)) return {kAttributeUnsupported, std::nullopt};
  // Hiding the focused node does not clear focused_, so the focus is answered again once the node
  // shows.
  if (!focused_ || !shows(*focused_)) return {kNoValue, std::nullopt};
  return {platform::kSuccess, Value{ElementId{*focused_}}};
}

// Looks at the focus without a journal line, without counting a read and without starting
// reactions. Gives an empty string when there is no such node, the read fails or its value is not
// an element.
std::string DesktopSimulation::focusedElementOf(const std::string& node) const {
  const Node* application = findNode(node);
  if (application == nullptr) return {};
  const ProgrammedRead read = focusedElementRead(*application, node);
  const auto* element = read.code == platform::kSuccess && read.value ? std::get_if<ElementId>(&read.value->content) : nullptr;
  return element != nullptr ? element->node : std::string();
}

Value DesktopSimulation::visibleList(const std::vector<std::string>& ids) {
  ListValue list;
  for (const std::string& id : ids) {
    const Node* node = findNode(id);
    // An id without a node is still listed. Only the node's own flag counts here, not that of the
    // nodes above it.
    if (node == nullptr || !node->hidden) list.items.push_back({ElementId{id}});
  }
  return {std::move(list)};
}

ProgrammedRead DesktopSimulation::readAttribute(const std::string& node, std::string_view name) {
  ++attributeReads_;
  const std::string attributeName(name);
  // The look is counted before the answer is built, so a reaction with afterLooks 2 already shows
  // in the second list read after its start. Any node's "AXWindows" counts, whatever it answers. A
  // reaction started by this very read does not count it, because it starts further down.
  if (attributeName == "AXWindows") {
    for (PendingReaction& pending : reactions_) {
      if (pending.started && !pending.happened) ++pending.looksSinceStart;
    }
    settleReactions();
  }
  ProgrammedRead read{kAttributeUnsupported, std::nullopt};
  if (const Node* found = findNode(node); found == nullptr) {
    read.code = kCannotComplete;
  } else if (attributeName == "AXFocusedUIElement") {
    read = focusedElementRead(*found, node);
  } else if (auto explicitRead = found->attributes.find(attributeName); explicitRead != found->attributes.end()) {
    // Comes before the derived attributes, so a programmed or written "AXChildren" replaces the
    // list made from the node's children.
    read = explicitRead->second;
  } else if (attributeName == "AXChildren") {
    read = {platform::kSuccess, visibleList(found->children)};
  } else if (attributeName == "AXWindows") {
    read = {platform::kSuccess, visibleList(found->windows)};
  } else if (attributeName == "AXMenuBar" && found->menuBar) {
    read = {platform::kSuccess, Value{ElementId{*found->menuBar}}};
  }
  note(Call::Read, "read " + node + " " + attributeName + " -> " + std::to_string(read.code));
  // The read that starts a reaction still answers as the desktop was.
  startReactions(Reaction::Trigger::Read, node, attributeName);
  return read;
}

ResultCode DesktopSimulation::performAction(const std::string& node, std::string_view action) {
  ResultCode code = kCannotComplete;
  if (const Node* found = findNode(node)) {
    auto programmed = found->actions.find(std::string(action));
    code = programmed == found->actions.end() ? platform::kSuccess : programmed->second;
  }
  note(Call::Perform, "perform " + node + " " + std::string(action) + " -> " + std::to_string(code));
  // Other actions start nothing, and a press answered with any other failure counts as not made.
  if ((code == platform::kSuccess || code == kCannotComplete) && action == "AXPress") {
    startReactions(Reaction::Trigger::Press, node, {});
  }
  return code;
}

void DesktopSimulation::startReactions(Reaction::Trigger trigger, const std::string& source,
                                       std::string_view attribute) {
  for (PendingReaction& pending : reactions_) {
    const Reaction& reaction = pending.reaction;
    // A started reaction is passed over for good, so a second press neither restarts its delay nor
    // repeats its effect.
    if (pending.started || reaction.trigger != trigger || reaction.source != source) continue;
    if (trigger != Reaction::Trigger::Press && reaction.attribute != attribute) continue;
    // Counted last, so that only reads of the right node and attribute add up: with afterReads 3
    // the first two go by and the third starts it.
    if (trigger == Reaction::Trigger::Read && ++pending.readsSeen < reaction.afterReads) continue;
    start(pending);
  }
  // Reactions with no looks or delay to wait for happen here, before the call that started them
  // returns.
  settleReactions();
}

bool DesktopSimulation::isApplicationElement(const std::string& node) const {
  for (const RunningApplication& app : desktop_.runningApplications) {
    if (app.element == node) return true;
  }
  return false;
}

void DesktopSimulation::start(PendingReaction& pending) {
  pending.started = true;
  pending.startedAtMicros = clockMicros_;
}

void DesktopSimulation::settleReactions() {
  for (PendingReaction& pending : reactions_) {
    // An empty delay never ends, so such a reaction stays started without happening.
    if (!pending.started || pending.happened || !pending.delayMicros) continue;
    // Both conditions must hold. With afterLooks 1 and half a second, started at 2000000, it needs
    // one look and a clock of at least 2500000. Subtracting the start avoids a sum that could
    // overflow.
    if (pending.looksSinceStart >= pending.reaction.afterLooks &&
        clockMicros_ - pending.startedAtMicros >= *pending.delayMicros) {
      // Reactions due together are applied in list order, so the last one decides for a shared
      // target. An effect starts no further reactions.
      pending.happened = true;
      if (pending.reaction.effect == Reaction::Effect::Focus) {
        focused_ = pending.reaction.target;
      } else if (Node* target = findNode(pending.reaction.target)) {
        target->hidden = pending.reaction.effect == Reaction::Effect::Hide;
      }
    }
  }
}

ResultCode DesktopSimulation::writeAttribute(const std::string& node, std::string_view name, const Value& value) {
  ResultCode code = kCannotComplete;
  if (Node* found = findNode(node)) {
    auto programmed = found->writes.find(std::string(name));
    code = programmed == found->writes.end() ? platform::kSuccess : programmed->second;
    // A successful write becomes an explicit attribute that later reads return; a failed one
    // leaves the node as it was.
    if (code == platform::kSuccess) found->attributes[std::string(name)] = {platform::kSuccess, value};
  }
  note(Call::SetAttribute,
       "set " + node + " " + std::string(name) + " " + shownValue(value) + " -> " + std::to_string(code));
  if (code == platform::kSuccess) {
    // Writing false does not take the focus away. The focus moves before the reactions start, so a
    // Focus reaction to this write that is due at once has the last word.
    if (name == "AXFocused" && value == Value{true}) focused_ = node;
    startReactions(Reaction::Trigger::Write, node, name);
  }
  return code;
}

// Changes the node directly: no journal line, and no reaction starts.
void DesktopSimulation::setHidden(const std::string& node, bool hidden) {
  if (Node* found = findNode(node)) found->hidden = hidden;
}

std::size_t DesktopSimulation::runningApplicationCount() {
  note(Call::RunningApplications, "running-applications");
  return desktop_.runningApplications.size();
}

std::optional<std::string> DesktopSimulation::bundleIdentifier(std::size_t index) {
  // at() throws std::out_of_range for an index past the last record, before anything is journaled.
  const auto& identifier = desktop_.runningApplications.at(index).bundleIdentifier;
  note(Call::BundleIdentifier, "bundle-identifier " + recordName(index) + " -> " + identifier.value_or("none"));
  return identifier;
}

std::optional<std::string> DesktopSimulation::bundleUrl(std::size_t index) {
  const auto& url = desktop_.runningApplications.at(index).bundleUrl;
  note(Call::BundleUrl, "bundle-url " + recordName(index) + " -> " + url.value_or("none"));
  return url;
}

ProcessId DesktopSimulation::processIdentifier(std::size_t index) {
  const ProcessId pid = desktop_.runningApplications.at(index).pid;
  note(Call::ProcessIdentifier, "process-identifier " + recordName(index) + " -> " + std::to_string(pid));
  return pid;
}

void DesktopSimulation::openUrl(std::string_view url) { note(Call::OpenUrl, "open-url " + std::string(url)); }

bool DesktopSimulation::createKeyEvent(std::uint16_t virtualKey, bool keyDown) {
  const bool fails = (keyDown && desktop_.keyEventFailure == KeyEventFailure::KeyDown) ||
                     (!keyDown && desktop_.keyEventFailure == KeyEventFailure::KeyUp);
  note(Call::CreateKeyEvent,
       "create-key-event " + std::to_string(virtualKey) + " " + upDown(keyDown) + (fails ? " -> none" : ""));
  return !fails;
}

ResultCode DesktopSimulation::postKeyEvent(ProcessId pid, std::uint16_t virtualKey, bool keyDown) {
  const ResultCode result = desktop_.keyPostResult;
  note(Call::PostKeyEvent, "post-key-event " + std::to_string(virtualKey) + " " + upDown(keyDown) + " to " +
                               std::to_string(pid) +
                               (result == platform::kSuccess ? "" : " -> " + std::to_string(result)));
  return result;
}

std::string DesktopSimulation::homeDirectory() {
  note(Call::HomeDirectory, "home-directory -> " + desktop_.homeDirectory);
  return desktop_.homeDirectory;
}

bool DesktopSimulation::fileExists(std::string_view path) {
  // Paths are compared as exact strings, so a folder exists only if it is itself in the set.
  const bool exists = desktop_.existingPaths.contains(std::string(path));
  note(Call::FileExists, "file-exists " + std::string(path) + " -> " + yesNo(exists));
  return exists;
}

void DesktopSimulation::pause(double seconds) {
  note(Call::Pause, "pause " + formatSeconds(seconds));
  if (seconds > 0) {
    // A pause longer than the clock can count runs it to its end.
    constexpr std::int64_t kClockEnd = std::numeric_limits<std::int64_t>::max();
    const std::optional<std::int64_t> delay = delayMicroseconds(seconds);
    // The delay is compared with the room left before it is added, so the sum cannot overflow: a
    // clock at 1000000 goes to 1250000 after 0.25 seconds.
    clockMicros_ = delay && *delay <= kClockEnd - clockMicros_ ? clockMicros_ + *delay : kClockEnd;
  }
  // Runs once, after the whole pause, so reactions that came due at different moments within it
  // still happen in list order. A pause of zero settles too.
  settleReactions();
}

void printJournal(std::ostream& out, const Journal& journal) {
  for (const JournalEntry& entry : journal) out << "| " << entry.text << '\n';
}

}  // namespace telmon::simulated
