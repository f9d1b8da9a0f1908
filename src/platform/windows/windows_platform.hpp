#pragma once
// The launcher's desktop on Windows: UI Automation (IUIAutomation, through a
// factory that tests replace) for Resolve's interface, and Win32 (through
// Win32Desktop) for processes, windows, the Return key, the alert, folders
// and time. What each operation means here is listed at the top of
// windows_platform.cpp.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/windows/uia/com_handles.hpp"
#include "platform/windows/win32/win32_desktop.hpp"
#include "platform/windows/windows_objects.hpp"

namespace telmon::platform::windows_desktop {

// Gives a new IUIAutomation (+1), as CoCreateInstance would; called once per
// launch, on a thread where COM is initialised.
using AutomationFactory = std::function<HRESULT(IUIAutomation** automation)>;

// Windows' own: CoCreateInstance(CLSID_CUIAutomation).
HRESULT createSystemAutomation(IUIAutomation** automation);

struct WindowsPlatformOptions {
  // How long a focus request may take to show as the keyboard focus.
  std::chrono::milliseconds focusWait{500};
  // UI Automation's timeouts for reaching Resolve and for one call
  // (IUIAutomation2; Windows' defaults are 2 s and 20 s).
  std::chrono::milliseconds connectionTimeout{2000};
  std::chrono::milliseconds transactionTimeout{5000};
};

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform(std::unique_ptr<Win32Desktop> win32, AutomationFactory automationFactory,
                  WindowsPlatformOptions options = {});
  ~WindowsPlatform() override;
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

  // Objects handed to the launcher and not yet released.
  [[nodiscard]] std::int64_t liveObjects() const { return store_.liveObjects(); }

  const SystemFacts& systemFacts() override;
  void retain(RawRef object) override;
  void release(RawRef object) override;

  void setAccessoryActivationPolicy() override;
  void activateIgnoringOtherApps() override;
  void runAlert(std::string_view messageText, std::string_view informativeText,
                std::string_view buttonTitle) override;

  // True once COM is initialised and the factory gave an IUIAutomation.
  bool isProcessTrusted() override;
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
  void openUrl(RawRef url) override;

  RawRef createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override;
  ResultCode postToProcess(ProcessId pid, RawRef event) override;

  std::string homeDirectory() override;
  bool fileExists(const std::string& path) override;
  void runEventLoopFor(double seconds) override;

 private:
  void requireAutomation();
  void boundTimeouts();
  void makeCaches();
  ComPtr<IUIAutomationCondition> propertyCondition(PROPERTYID property, int value);
  std::vector<ComPtr<IUIAutomationElement>> topLevelElements(ProcessId pid);
  RawAttributeRead readWindows(ApplicationContent& application);
  RawAttributeRead readMenuBar(ApplicationContent& application);
  RawAttributeRead readFocusedElement(const ApplicationContent& application);
  RawAttributeRead readChildren(const ElementContent& element);
  struct Listed {
    ComPtr<IUIAutomationElement> element;
    std::wstring className;
  };
  // Text areas listed so far, and how many make the rest of no use.
  struct TextAreaCount {
    std::size_t enough;
    std::size_t seen = 0;
  };
  HRESULT collectChildren(IUIAutomationElement* parent, int depth, std::vector<Listed>& listed,
                          TextAreaCount& textAreas);
  RawAttributeRead readRole(const ElementContent& element);
  RawAttributeRead readValue(const ElementContent& element);
  RawAttributeRead readSize(const ElementContent& element);
  ResultCode press(ElementContent& element);
  void closeMenuOpenedBy(IUIAutomationExpandCollapsePattern& opener);
  ResultCode focus(const ElementContent& element);
  ResultCode writeValue(const ElementContent& element, std::string_view text);
  WindowHandle nativeWindowOf(const ElementContent& element);

  std::unique_ptr<Win32Desktop> win32_;
  AutomationFactory automationFactory_;
  WindowsPlatformOptions options_;
  // Declared before every COM object: COM is uninitialised after they are all released.
  std::optional<ComApartment> apartment_;
  bool automationTried_ = false;
  ComPtr<IUIAutomation> automation_;
  ComPtr<IUIAutomationCondition> controlView_;
  // Children are listed with their control type, name and class name in the
  // same call (one round trip to Resolve for all of them).
  ComPtr<IUIAutomationCacheRequest> childCache_;
  // The focused element is read with its process and runtime identifier (one
  // round trip); each listed child and the focused element carry their runtime
  // identifier, so that they compare without asking Resolve.
  ComPtr<IUIAutomationCacheRequest> focusCache_;
  ObjectStore store_;
  // The window of the control the launcher focused: Return goes there.
  WindowHandle focusedWindow_ = 0;
  bool returnPressed_ = false;
};

}  // namespace telmon::platform::windows_desktop
