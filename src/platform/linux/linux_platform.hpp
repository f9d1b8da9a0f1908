#pragma once
// The launcher's desktop on Linux: AT-SPI (over libdbus) for Resolve's interface,
// X11 for its windows and the Return key, /proc for the running processes.
// What each operation means here is listed at the top of linux_platform.cpp;
// the comments below say only what is particular to a member.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/linux/alert/alert_presenter.hpp"
#include "platform/linux/atspi/a11y_connection.hpp"
#include "platform/linux/atspi/atspi_client.hpp"
#include "platform/linux/atspi/bus_calls.hpp"
#include "platform/linux/atspi/element_tree.hpp"
#include "platform/linux/platform_objects.hpp"
#include "platform/linux/x11/x11_display.hpp"
#include "platform/linux/x11/x11_keys.hpp"
#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

struct LinuxPlatformOptions {
  std::filesystem::path procRoot = "/proc";
  std::chrono::milliseconds messagingTimeout = kMessagingTimeout;
  // How long a focus request may take to show on the element's state (in a
  // window the launcher raised; else the activation wait).
  std::chrono::milliseconds focusWait{500};
  // How long the desktop may take to make a window active once asked (a busy
  // compositor; a desktop that refuses costs this once, then the launch ends).
  std::chrono::milliseconds activationWait{2000};
  // sway's IPC socket (SWAYSOCK), when the launcher runs inside sway.
  std::optional<std::filesystem::path> swaySocket = {};
};

class LinuxPlatform final : public Platform {
 public:
  explicit LinuxPlatform(std::unique_ptr<AlertPresenter> alerts, LinuxPlatformOptions options = {});
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Opens the X display now rather than at its first use (`--check` needs
  // none); false when no display can be opened.
  bool connectDisplay();

  // ---- What a test or the benchmark looks at
  [[nodiscard]] std::int64_t busCalls() const { return bus_.count(); }
  [[nodiscard]] std::int64_t busMessages() const { return bus_.messages(); }
  [[nodiscard]] std::int64_t liveObjects() const { return store_.liveObjects(); }
  [[nodiscard]] std::int64_t objectsCreated() const { return store_.objectsCreated(); }
  // The sum of the pauses the launcher asked for (runEventLoopFor), so that
  // a launch's own time is its wall time minus this.
  [[nodiscard]] double requestedPauseSeconds() const { return requestedPauseSeconds_; }
  // How the last key event went (or was refused).
  [[nodiscard]] std::optional<KeyRoute> lastKeyRoute() const { return lastKeyRoute_; }

  // ---- platform::Platform
  const SystemFacts& systemFacts() override;
  void retain(RawRef object) override;
  void release(RawRef object) override;

  // The alert and the process's set-up belong to the presenter.
  void setAccessoryActivationPolicy() override;
  void activateIgnoringOtherApps() override;
  void runAlert(std::string_view messageText, std::string_view informativeText,
                std::string_view buttonTitle) override;

  // True when the accessibility bus answers: its registry's desktop reads.
  bool isProcessTrusted() override;
  // Throws DesktopFailure when the process runs but never joined the bus.
  RawRef createApplicationElement(ProcessId pid) override;
  RawAttributeRead copyAttributeValue(RawRef element, std::string_view name) override;
  bool isSameElement(RawRef element, RawRef other) override;
  ResultCode performAction(RawRef element, std::string_view action) override;
  ResultCode setAttributeTrue(RawRef element, std::string_view name) override;
  ResultCode setAttributeText(RawRef element, std::string_view name, std::string_view text) override;

  ValueKind kindOf(RawRef value) override;
  std::string text(RawRef value) override;
  std::size_t listCount(RawRef list) override;
  RawRef listItem(RawRef list, std::size_t index) override;
  void readSize(RawRef value, Size& size) override;

  RawRef runningApplications() override;
  std::optional<std::string> bundleIdentifier(RawRef app) override;
  RawRef bundleUrl(RawRef app) override;
  ProcessId processIdentifier(RawRef app) override;
  // Activates the process's main X window; it never starts a process.
  void openUrl(RawRef url) override;

  RawRef createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override;
  ResultCode postToProcess(ProcessId pid, RawRef event) override;

  std::string homeDirectory() override;
  bool fileExists(const std::string& path) override;
  void runEventLoopFor(double seconds) override;

 private:
  // The display, opened at the first use; throws DesktopFailure once its
  // connection broke (the X server gone).
  const XDisplay* display();
  // After a call that failed: throws DesktopFailure when the bus or Resolve
  // went away (BusCalls' peer check).
  void checkPeers(Peer peer);
  std::optional<std::string> busAddressOnDisplay();
  void requireBus();
  bool publishBusForXPrograms();
  std::optional<AtspiRole> roleOf(ElementContent& element);
  std::optional<std::string> title(RawRef raw, ElementContent& element);
  RawRef makeElement(ElementContent content, std::optional<std::string> foundName);
  RawRef makeFound(FoundElement found, ProcessId pid, Place place, const std::optional<AccessibleRef>& window,
                   const std::optional<AccessibleRef>& menu);
  // The launcher acts on the desktop or waits: the names read so far no
  // longer answer a title read.
  void nextStep() { namesFoundThisStep_.clear(); }
  RawAttributeRead readChildren(ElementContent& element);
  RawAttributeRead readWindows(ElementContent& element);
  RawAttributeRead readRole(ElementContent& element);
  RawAttributeRead readMenuBar(ElementContent& element);
  RawAttributeRead readFocusedElement(ElementContent& application);
  ResultCode press(ElementContent& element);
  // Closes the menu the launcher opened (openedMenu_, its menu read) while it
  // still shows, once one of its items was pressed.
  void closeOpenedMenu();
  ResultCode raise(RawRef raw, ElementContent& element);
  ResultCode focus(RawRef raw, ElementContent& element);
  ResultCode writeText(ElementContent& element, const std::string& text);
  std::optional<Window> xWindowOf(RawRef raw, ElementContent& element);
  bool bringForward(Window window, ProcessId pid);
  // The last window the launcher raised, as the bus and X name it.
  struct RaisedWindow {
    AccessibleRef accessible;
    Window window;
  };
  // Gives the X input focus the focus wait to leave another window of Resolve's.
  void waitForInputFocusToSettle(ProcessId pid);
  // The process shows no X window and was started to draw on Wayland.
  bool runsAsWaylandProgram(const XDisplay& x, ProcessId pid);

  LinuxPlatformOptions options_;
  std::unique_ptr<AlertPresenter> alerts_;
  ObjectStore store_;
  // Made with the first call to the bus; bus_ sends on it.
  std::unique_ptr<A11yConnection> connection_;
  BusCalls bus_;
  // Every read and action on the bus goes through it; it sends on bus_.
  AtspiClient atspi_;
  // The registry has answered: the bus is there.
  bool registryAnswered_ = false;
  // Resolve's process, once its application element was made.
  std::optional<ProcessId> applicationPid_;
  // The names read with the lists of this step, by the element found, until
  // the launcher next acts or waits (title()).
  std::unordered_map<RawRef, std::string> namesFoundThisStep_;
  std::optional<XDisplay> display_;
  bool displayTried_ = false;
  // The X window holding the element the launcher last focused: Return goes there.
  std::optional<Window> launcherFocusedWindow_;
  std::optional<RaisedWindow> raisedWindow_;  // the last window raised, whose element is then focused
  // The element the launcher last focused, as it was found.
  std::optional<ElementContent> launcherFocusedElement_;
  // The menu-bar item the launcher last pressed, the index of the action it
  // pressed, and its menu once read: the menu the launcher opened.
  struct OpenedMenu {
    AccessibleRef item;
    int showMenuAction = 0;
    std::optional<AccessibleRef> menu;
  };
  std::optional<OpenedMenu> openedMenu_;
  // The application's children as its last list of windows read them.
  std::vector<ApplicationChild> childrenAtLastList_;
  std::optional<KeyRoute> lastKeyRoute_;
  std::optional<KeyRoute> pressedRoute_;  // of a press not yet released
  double requestedPauseSeconds_ = 0;
};

}  // namespace telmon::platform::linux_desktop
