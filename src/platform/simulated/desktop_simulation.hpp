#pragma once
// What a simulated desktop does, independent of how a platform hands out its
// objects: the desktop's state, its virtual clock, its reactions and the
// journal of every call. Elements are named by their node, values are plain
// `Value`s. Every front end (the simulated platform, the model of Apple's
// frameworks the macOS adapter runs over in tests) calls this one class, so a
// launch writes the same journal whichever adapter drove it.

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"

namespace telmon::simulated {

class DesktopSimulation {
 public:
  explicit DesktopSimulation(Desktop desktop);

  [[nodiscard]] const Journal& journal() const { return journal_; }
  [[nodiscard]] const Desktop& desktop() const { return desktop_; }
  [[nodiscard]] std::int64_t attributeReads() const { return attributeReads_; }
  // Virtual time passed, in microseconds, so that sums of pauses compare exactly.
  [[nodiscard]] std::int64_t elapsedMicroseconds() const { return clockMicros_; }

  // ---- The process
  void setActivationPolicy(std::string_view policy);
  void activateIgnoringOtherApps();
  void runAlert(std::string_view messageText, std::string_view informativeText,
                std::span<const std::string> buttonTitles);
  void recordExit(int status);

  // ---- Accessibility
  bool isProcessTrusted();
  // The node behind the application element of `pid`. Like the real service,
  // every pid gets one, even a process with no accessibility tree: reading
  // such an element then fails.
  std::string applicationElement(ProcessId pid);
  // The answer of one attribute read; lists of "AXChildren" and "AXWindows"
  // name the visible nodes. An application's "AXFocusedUIElement", unless
  // programmed, is the keyboard focus: the node last given "AXFocused" true or
  // moved there by a reaction ("no value" while none is, or it is hidden).
  ProgrammedRead readAttribute(const std::string& node, std::string_view name);
  // What the application element `node` reads as its focused element, asked
  // by a front end's model of the program itself (no call of the launcher's:
  // no journal line, no read counted, no reaction started); empty for none.
  [[nodiscard]] std::string focusedElementOf(const std::string& node) const;
  ResultCode performAction(const std::string& node, std::string_view action);
  // A successful write stores the value, which later reads answer.
  ResultCode writeAttribute(const std::string& node, std::string_view name, const Value& value);
  // A node shown or hidden by what a front end models of the program itself
  // (no call of the launcher's, so no journal line): the model of UI
  // Automation hides an open menu that Qt hides when asked to collapse it.
  void setHidden(const std::string& node, bool hidden);

  // ---- Running applications, by their index in the workspace's list
  std::size_t runningApplicationCount();
  std::optional<std::string> bundleIdentifier(std::size_t index);
  std::optional<std::string> bundleUrl(std::size_t index);
  ProcessId processIdentifier(std::size_t index);
  void openUrl(std::string_view url);

  // ---- Keyboard events
  // False when the event could not be made.
  bool createKeyEvent(std::uint16_t virtualKey, bool keyDown);
  ResultCode postKeyEvent(ProcessId pid, std::uint16_t virtualKey, bool keyDown);

  // ---- Files and time
  std::string homeDirectory();
  bool fileExists(std::string_view path);
  void pause(double seconds);

 private:
  struct PendingReaction {
    Reaction reaction;
    std::optional<std::int64_t> delayMicros;  // none: never happens
    int readsSeen = 0;
    bool started = false;
    bool happened = false;
    int looksSinceStart = 0;
    std::int64_t startedAtMicros = 0;
  };

  Node* findNode(const std::string& id);
  const Node* findNode(const std::string& id) const;
  ProgrammedRead focusedElementRead(const Node& application, const std::string& node) const;
  bool shows(const std::string& id) const;
  Value visibleList(const std::vector<std::string>& ids);
  void note(Call call, std::string text);
  void start(PendingReaction& pending);
  void startReactions(Reaction::Trigger trigger, const std::string& source, std::string_view attribute);
  bool isApplicationElement(const std::string& node) const;
  void settleReactions();

  Desktop desktop_;
  std::vector<PendingReaction> reactions_;
  Journal journal_;
  std::optional<std::string> focused_;  // the node holding the keyboard focus, if any
  std::int64_t attributeReads_ = 0;
  std::int64_t clockMicros_ = 0;
};

// The journal as the launcher's executables show it on standard error, one
// line a call.
void printJournal(std::ostream& out, const Journal& journal);

}  // namespace telmon::simulated
