#include "automation/submit_command.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "automation/blank_text.hpp"
#include "automation/command_text.hpp"
#include "automation/launch_error.hpp"
#include "automation/sentences.hpp"
#include "platform/element_queries.hpp"

namespace telmon::automation {

using namespace platform;

namespace {

constexpr std::uint16_t kReturnKey = 36;
constexpr double kPauseAfterReturn = 0.4;

// The text area of smallest height; the earliest wins a tie. Sizes are read
// afresh at every comparison, the further one first.
Borrowed<Element> chooseCommandLine(Platform& platform, const std::vector<Borrowed<Element>>& textAreas) {
  Borrowed<Element> choice = textAreas.front();
  for (std::size_t index = 1; index < textAreas.size(); ++index) {
    const double furtherHeight = size(platform, textAreas[index]).height;
    const double choiceHeight = size(platform, choice).height;
    if (furtherHeight < choiceHeight) choice = textAreas[index];  // false for NaN: the choice stays
  }
  return choice;
}

void pressReturn(Platform& platform, Borrowed<RunningApp> runningResolve) {
  for (const bool keyDown : {true, false}) {
    const auto event = Owned<KeyEvent>::adopt(platform, platform.createKeyboardEvent(kReturnKey, keyDown));
    // When the key-up is the event that cannot be made or delivered, the
    // key-down has already been posted and stays posted: there is no taking
    // it back.
    if (!event) throw LaunchError(std::string(sentences::kCouldNotPressReturn));
    if (platform.postToProcess(platform.processIdentifier(runningResolve.get()), event.get()) != kSuccess) {
      throw LaunchError(std::string(sentences::kCouldNotPressReturn));
    }
  }
}

bool isOpen(Platform& platform, Borrowed<Element> application, Borrowed<Element> window) {
  const ElementList open = windows(platform, application);
  for (std::size_t index = 0; index < open.size(); ++index) {
    if (platform.isSameElement(open[index].get(), window.get())) return true;
  }
  return false;
}

// Return goes to whatever holds Resolve's keyboard focus: an open menu takes
// it (Qt sends every key to an open popup), a dialog would press its default
// button. So, right before Return, the command line must still be the
// application's focused element; anything may have opened since the focus was
// given. When it is not, the Console may have closed meanwhile: the windows
// are read once more to tell the user which.
void confirmReturnTarget(Platform& platform, Borrowed<Element> application, Borrowed<Element> consoleWindow,
                         Borrowed<Element> commandLine) {
  const Owned<AttributeValue> focused = attribute(platform, application, "AXFocusedUIElement");
  if (focused && platform.kindOf(focused.get()) == ValueKind::Element &&
      platform.isSameElement(focused.get(), commandLine.get())) {
    return;
  }
  if (!isOpen(platform, application, consoleWindow)) throw LaunchError(std::string(sentences::kConsoleNoLongerOpen));
  throw LaunchError(std::string(sentences::kConsoleLostFocus));
}

}  // namespace

void submitCommand(Platform& platform, Borrowed<Element> application, Borrowed<Element> consoleWindow,
                   Borrowed<RunningApp> runningResolve) {
  // Read anew: the window may have changed since it was found. The borrowed
  // text areas live as long as this list.
  const ElementList windowChildren = children(platform, consoleWindow);
  std::vector<Borrowed<Element>> textAreas;
  for (std::size_t index = 0; index < windowChildren.size(); ++index) {
    if (role(platform, windowChildren[index]) == "AXTextArea") textAreas.push_back(windowChildren[index]);
  }
  if (textAreas.empty()) throw LaunchError(std::string(sentences::kConsoleNoLongerOpen));

  const Borrowed<Element> commandLine = chooseCommandLine(platform, textAreas);

  // Text the user left in the command line is never overwritten.
  if (!isBlank(value(platform, commandLine))) throw LaunchError(std::string(sentences::kUnfinishedCommand));

  const SystemFacts& system = platform.systemFacts();
  const std::string script = scriptPath(platform.homeDirectory(), system.scriptRelativePath, system.pathSeparator);
  if (!platform.fileExists(script)) throw LaunchError(std::string(sentences::kNotInstalled));
  const std::string command = commandText(script);

  platform.performAction(consoleWindow.get(), "AXRaise");  // the result changes nothing
  if (platform.setAttributeTrue(commandLine.get(), "AXFocused") != kSuccess ||
      platform.setAttributeText(commandLine.get(), "AXValue", command) != kSuccess) {
    throw LaunchError(std::string(sentences::kCouldNotFocus));
  }
  confirmReturnTarget(platform, application, consoleWindow, commandLine);
  pressReturn(platform, runningResolve);
  pause(platform, kPauseAfterReturn);
}

}  // namespace telmon::automation
