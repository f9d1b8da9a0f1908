// The Win32 side of the model: Win32Desktop answering from the desktop
// simulation, one journal line a call where the simulated platform writes one.
//
//   processes()            running-applications (the records in the scenario's order,
//                          each as its pid and its identifier as the executable's name)
//   mainWindowOf(pid)      bundle-url #i (the first record of that pid): a record with a
//                          bundle URL has a main window, one without has none
//   topLevelWindowsOf(pid) read <application> AXWindows (the pid's application element):
//                          the windows it lists, none when the read fails or lists
//                          anything but elements (EnumWindows cannot fail so)
//   bringForward(main)     open-url <url>, and Windows lets it forward
//   bringForward(window)   perform <node> AXRaise; forward when that succeeds
//   foregroundWindow       nothing: the process in front (foregroundApplication: the one last
//                          brought forward or focused in); its window holding its focused element
//                          disabled while another shown window of it is modal (uia_facts::kModal),
//                          as Qt disables the windows a modal one blocks
//   qtPopupShown(pid)      nothing: a shown QMenu in a shown window of the process
//   pressReturn(pid)       post-key-event 36 down, then (once delivered) 36 up, to pid; the
//                          window it is given must be the focused control's (else abort).
//                          A delivered Return reaches the focused control, or, while a menu
//                          of Qt's is open, that menu (returnReceivers)
//   comeToFront, showAlert activate ignoring other apps, alert
//   roamingAppDataFolder   home-directory; fileExists: file-exists; pumpMessagesFor: pause

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "platform/windows/uia/com_handles.hpp"
#include "uia_facts.hpp"
#include "windows_model.hpp"

namespace telmon::windows_model {

using platform::windows_desktop::ProcessEntry;
using platform::windows_desktop::toUtf8;
using platform::windows_desktop::toWide;
using platform::windows_desktop::WindowHandle;

namespace {

constexpr std::uint16_t kReturn = 36;

// A QMenu that is shown: while one is open, Qt sends every key to it,
// whichever of the program's windows the key was posted or typed to
// (qwidgetwindow.cpp, QWidgetWindow::handleKeyEvent: in popup mode the
// receiver is QApplication::activePopupWidget()). Nodes of a scenario in
// macOS's shape carry no class name: none of them is one.
std::optional<std::string> openQtMenu() {
  for (const auto& [name, node] : simulation().desktop().nodes) {
    if (node.hidden) continue;
    const auto className = node.attributes.find(std::string(uia_facts::kClassName));
    if (className == node.attributes.end() || !className->second.value) continue;
    const auto* text = std::get_if<std::string>(&className->second.value->content);
    if (text != nullptr && *text == "QMenu") return name;
  }
  return std::nullopt;
}

const simulated::Node* nodeNamed(const std::string& node) {
  const auto& nodes = simulation().desktop().nodes;
  const auto found = nodes.find(node);
  return found == nodes.end() ? nullptr : &found->second;
}

bool storedFlag(const std::string& node, std::string_view attribute) {
  const simulated::Node* found = nodeNamed(node);
  if (found == nullptr) return false;
  const auto stored = found->attributes.find(std::string(attribute));
  if (stored == found->attributes.end() || !stored->second.value) return false;
  const auto* flag = std::get_if<bool>(&stored->second.value->content);
  return flag != nullptr && *flag;
}

// The shown top-level windows of `application`, in its list's order.
std::vector<std::string> shownWindowsOf(const std::string& application) {
  std::vector<std::string> shown;
  const simulated::Node* node = nodeNamed(application);
  if (node == nullptr) return shown;
  for (const std::string& window : node->windows) {
    const simulated::Node* windowNode = nodeNamed(window);
    if (windowNode != nullptr && !windowNode->hidden) shown.push_back(window);
  }
  return shown;
}

class ModelWin32Desktop final : public platform::windows_desktop::Win32Desktop {
 public:
  std::vector<ProcessEntry> processes() override {
    const std::size_t count = simulation().runningApplicationCount();
    std::vector<ProcessEntry> entries;
    const auto& records = simulation().desktop().runningApplications;
    for (std::size_t index = 0; index < count; ++index) {
      entries.push_back({records[index].pid, toWide(records[index].bundleIdentifier.value_or(""))});
    }
    return entries;
  }

  WindowHandle mainWindowOf(platform::ProcessId pid) override {
    const auto& records = simulation().desktop().runningApplications;
    for (std::size_t index = 0; index < records.size(); ++index) {
      if (records[index].pid != pid) continue;
      const std::optional<std::string> url = simulation().bundleUrl(index);
      return url ? handleFor(WindowTarget{{}, index, *url, true, {}}) : 0;
    }
    return 0;
  }

  std::vector<WindowHandle> topLevelWindowsOf(platform::ProcessId pid) override {
    const std::string application = applicationNodeOf(pid);
    const simulated::ProgrammedRead read = simulation().readAttribute(application, "AXWindows");
    std::vector<WindowHandle> handles;
    const auto* list = read.value ? std::get_if<simulated::ListValue>(&read.value->content) : nullptr;
    if (read.code != platform::kSuccess || list == nullptr) return handles;
    std::vector<std::string> nodes;
    for (const simulated::Value& item : list->items) {
      const auto* element = std::get_if<simulated::ElementId>(&item.content);
      if (element == nullptr) return handles;
      nodes.push_back(element->node);
    }
    for (std::string& node : nodes) handles.push_back(handleFor(WindowTarget{std::move(node), 0, {}, false, application, pid}));
    return handles;
  }

  bool bringForward(WindowHandle window, platform::ProcessId owner) override {
    const WindowTarget* target = windowTarget(window);
    if (target == nullptr) return false;
    if (target->mainWindow) {
      simulation().openUrl(target->bundleUrl);
      foregroundApplication() = applicationNodeOf(owner);
      foregroundPid() = owner;
      return true;
    }
    const bool forward = simulation().performAction(target->node, "AXRaise") == platform::kSuccess;
    if (forward) {
      foregroundApplication() = applicationNodeOf(owner);
      foregroundPid() = owner;
    }
    return forward;
  }

  // Every window of the process in front but a shown modal one is disabled
  // while that is shown. In front: the window holding the process's focused
  // element (a modal window holding it takes input).
  platform::windows_desktop::ForegroundWindow foregroundWindow() override {
    if (modelOptions().otherProgramInFront) return {kOtherProgram, true};
    const std::string application = foregroundApplication();
    if (application.empty()) return {};
    const std::vector<std::string> shown = shownWindowsOf(application);
    const std::string focused = focusedNodeOf(application);
    // The innermost window holding it: an owned window is under its owner in
    // UI Automation's tree, but a window of its own in Win32's.
    auto front = shown.end();
    for (auto window = shown.begin(); window != shown.end(); ++window) {
      if (holds(*window, focused) && (front == shown.end() || holds(*front, *window))) front = window;
    }
    bool enabled = true;
    for (auto window = shown.begin(); window != shown.end(); ++window) {
      if (window != front && storedFlag(*window, uia_facts::kModal)) enabled = false;
    }
    return {foregroundPid(), enabled};
  }

  // A shown QMenu in one of the process's shown windows: a popup window of
  // Qt's of its own on Windows.
  bool qtPopupShown(platform::ProcessId pid) override {
    const std::optional<std::string> menu = openQtMenu();
    if (!menu) return false;
    const std::vector<std::string> shown = shownWindowsOf(applicationNodeOf(pid));
    return std::any_of(shown.begin(), shown.end(), [&menu](const std::string& window) { return holds(window, *menu); });
  }

  platform::ResultCode pressReturn(platform::ProcessId owner, WindowHandle focused) override {
    // Return goes to the window of the control that has the focus: its own,
    // or the top-level window it is in.
    const WindowTarget* target = windowTarget(focused);
    if (target == nullptr || target->mainWindow || !holds(target->node, focusedNode())) {
      contractBroken("Return was sent to a window that is not the focused control's");
    }
    const platform::ResultCode down = simulation().postKeyEvent(owner, kReturn, true);
    if (down != platform::kSuccess) return down;
    // The focus may have moved since it was given (a reaction).
    std::string receiver = focusedNodeOf(applicationNodeOf(owner));
    if (receiver.empty()) receiver = focusedNode();
    returnReceivers().push_back(openQtMenu().value_or(receiver));
    return simulation().postKeyEvent(owner, kReturn, false);
  }

  void comeToFront() override { simulation().activateIgnoringOtherApps(); }

  void showAlert(std::wstring_view messageText, std::wstring_view informativeText,
                 std::wstring_view buttonTitle) override {
    const std::array<std::string, 1> buttons{toUtf8(buttonTitle)};
    simulation().runAlert(toUtf8(messageText), toUtf8(informativeText), buttons);
  }

  std::optional<std::wstring> roamingAppDataFolder() override {
    if (modelOptions().noRoamingFolder) return std::nullopt;
    return toWide(simulation().homeDirectory());
  }

  bool fileExists(const std::wstring& path) override { return simulation().fileExists(toUtf8(path)); }

  void pumpMessagesFor(double seconds) override { simulation().pause(seconds); }
};

}  // namespace

std::unique_ptr<platform::windows_desktop::Win32Desktop> makeWin32Desktop() {
  return std::make_unique<ModelWin32Desktop>();
}

}  // namespace telmon::windows_model
