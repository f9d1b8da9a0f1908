// The Windows desktop, operation by operation. Resolve is a Qt program: what
// UI Automation shows of it is what Qt's UI Automation bridge reports (qtbase,
// src/plugins/platforms/windows/uiautomation/), and the rules below follow it.
//
//   trust                  COM initialised (once, multithreaded) and an IUIAutomation from
//                          the factory (CoCreateInstance(CLSID_CUIAutomation)); no permission
//                          exists on Windows, so false means UI Automation is unavailable
//   running applications   every process (Toolhelp snapshot), in pid order; identifier = the
//                          executable's file name, "Resolve.exe" in that spelling whatever
//                          its case; pid = the process id
//   bundle URL, opening    the process's main window (first visible unowned top-level
//                          window), none without one; opening brings it forward
//                          (SetForegroundWindow, within the foreground lock's rules)
//   application element    the process (no call: nothing is asked of UI Automation for it)
//   AXWindows              the process's visible top-level windows, owned ones included
//                          (EnumWindows, in Z order), each as its element (ElementFromHandle).
//                          Qt gives a window with a parent widget an owner window
//                          (qwindowswindow.cpp), and UI Automation shows an owned window
//                          under its owner, not among the desktop's children
//   AXMenuBar              the first MenuBar control, the title bars' system menu bars left out
//                          (ProcessId is implied: only the process's windows are searched),
//                          under the windows the last AXWindows listed: first among each
//                          window's children (FindFirst, TreeScope_Children: QMainWindow's
//                          QMenuBar), then among its descendants; never from the desktop's
//                          root, which would walk every other program's tree
//   AXChildren             FindAllBuildCache(TreeScope_Children, control view), each child's
//                          ControlType, Name, ClassName and RuntimeId cached with the list (one
//                          round trip); an unnamed Group, Custom, Pane or ToolBar child is looked
//                          through (its children listed in its place, at most 6 deep): Qt's
//                          bridge shows each container widget as an element of its own (a
//                          plain QWidget or a QScrollArea as Group, a QFrame or a QSplitter as
//                          Custom), where Qt's macOS bridge hides them; a named group (a
//                          QGroupBox's title) stays, as on macOS
//   AXFocusedUIElement     of the application: GetFocusedElementBuildCache (one round trip), its
//                          ProcessId and RuntimeId cached with it; the element only when it is
//                          Resolve's, the foreground window is Resolve's and enabled
//                          (GetForegroundWindow, IsWindowEnabled: Qt disables a window a modal
//                          window blocks), and no Qt popup window of Resolve's is shown
//                          (EnumWindows, GetClassNameW: Qt names the command line while its
//                          open menu takes every key); otherwise no value (readFocusedElement)
//   same element           CompareRuntimeIds of the cached runtime identifiers (in process), else
//                          CompareElements
//   AXRole                 the control type (CurrentControlType): Window → AXWindow, MenuBar →
//                          AXMenuBar, MenuItem → AXMenuBarItem (a menu bar's item) /
//                          AXMenuItem, Menu → AXMenu, Document → AXTextArea, Edit → AXTextArea
//                          or AXTextField (below), Text → AXStaticText (or as Edit for Qt's
//                          editor classes: Qt reports its editors as Text while an input
//                          method is configured), Button, Group, Pane, ToolBar, List,
//                          ScrollBar → theirs; else "uia:<control type>"
//   AXTitle                CurrentName (a BSTR)
//   AXValue                the Value pattern's CurrentValue (a BSTR)
//   AXSize                 the bounding rectangle (CurrentPropertyValue: a SAFEARRAY of four
//                          doubles, left, top, width, height): its width and height
//   AXPress                the ExpandCollapse pattern's Expand where the element has it
//                          (Qt ≥ 5.14.2: a menu item holding a submenu), else the Invoke
//                          pattern's Invoke (Qt: triggers the item's action, and opens no menu).
//                          An Invoke of an item inside a menu the adapter expanded is followed
//                          by that expanded item's CurrentExpandCollapseState and, while
//                          Expanded or PartiallyExpanded, its Collapse: Qt leaves the menu open
//                          and sends every key to it (closeMenuOpenedBy)
//   AXRaise                brings the element's window forward by its native handle (the
//                          element's own, else its top-level window's); refused → "cannot
//                          complete", which the launch logic ignores as on macOS
//   AXFocused := true      SetFocus, then CurrentHasKeyboardFocus until true; the focus that
//                          never arrives ends the launch (DesktopFailure, the foreground refused)
//   AXValue := text        only through the Value pattern of an element that is not read-only;
//                          SetValue, then read back: Qt answers S_OK to a write it ignored
//                          (qwindowsuiavalueprovider.cpp)
//   key 36 (Return)        key down: Return (down and up) posted to the native window of the
//                          control the launcher focused, or typed while the foreground
//                          window is Resolve's; refused otherwise. Key up: the down's answer
//   home, file exists      the roaming application data folder (FOLDERID_RoamingAppData);
//                          GetFileAttributesW
//   pause                  the thread's messages pumped until the whole interval has passed
//   a call that times out  (UIA_E_TIMEOUT) ends the launch (DesktopFailure, Resolve not
//                          answering), except an action's, which is "cannot complete"
//   alert                  a MessageBoxW brought to the front
//
// Text area or text field. Qt reports QPlainTextEdit, QTextEdit and QLineEdit
// all as Edit, and UI Automation has no multi-line property; Qt does report
// the widget's class name (ClassName). An Edit of class QPlainTextEdit or
// QTextEdit is a text area (AXTextArea), of class QLineEdit a text field
// (AXTextField), as Qt's macOS bridge shows them. An Edit of any other class
// (a subclass of Resolve's own, whose name Qt reports instead of its base's)
// counts as a text area: the Console's editors are what the launcher looks
// for, so a Console built from subclasses is still found, and a third editor
// still disqualifies a window, as it does on macOS. The cost: a subclass of
// QLineEdit beside the two editors would make a Console unrecognised.
//
// Every COM object is held in a ComPtr, every BSTR/VARIANT/SAFEARRAY in its owner
// (uia/com_handles.hpp): all are released on every path, before COM is uninitialised.

#include "platform/windows/windows_platform.hpp"

#include <algorithm>
#include <cwctype>
#include <initializer_list>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "platform/windows/uia/result_codes.hpp"
#include "platform/windows/windows_facts.hpp"

namespace telmon::platform::windows_desktop {

namespace {

// The launcher's key numbers are macOS virtual keys; 36 is Return.
constexpr std::uint16_t kReturnVirtualKey = 36;

constexpr std::chrono::milliseconds kFocusPoll{10};

RawAttributeRead failed(ResultCode code) { return {code, nullptr}; }

// The answer of any call but an action's. UI Automation gives up on a
// provider that does not answer (UIA_E_TIMEOUT) only after its transaction
// timeout: a Resolve that does not answer a read will not answer the next
// ones either, and each would cost the timeout again. An action may time
// out and still have been performed (a menu's modal loop): resultOf.
ResultCode answerOf(HRESULT result, ResultCode unsupported = kAttributeUnsupported) {
  if (result == kUiaTimeout) throw DesktopFailure(std::string(kResolveNotAnswering));
  return resultOf(result, unsupported);
}

// File names compare without regard to case on Windows (ASCII folding is
// enough for the names compared here).
bool sameFileName(std::wstring_view a, std::string_view b) {
  const std::wstring wide = toWide(b);
  return a.size() == wide.size() &&
         std::equal(a.begin(), a.end(), wide.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

std::optional<std::string> canonicalIdentifier(const std::wstring& executable) {
  if (executable.empty()) return std::nullopt;
  for (std::string_view resolve : kResolveExecutableNames) {
    if (sameFileName(executable, resolve)) return std::string(resolve);
  }
  return toUtf8(executable);
}

// A cache request for `properties`; none when UI Automation refused one.
ComPtr<IUIAutomationCacheRequest> cacheRequestFor(IUIAutomation& automation, std::initializer_list<PROPERTYID> properties) {
  ComPtr<IUIAutomationCacheRequest> request;
  if (FAILED(automation.CreateCacheRequest(request.put())) || !request) return {};
  for (PROPERTYID property : properties) {
    if (FAILED(request->AddProperty(property))) return {};
  }
  return request;
}

}  // namespace

HRESULT createSystemAutomation(IUIAutomation** automation) {
  return CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                          reinterpret_cast<void**>(automation));
}

WindowsPlatform::WindowsPlatform(std::unique_ptr<Win32Desktop> win32, AutomationFactory automationFactory,
                                 WindowsPlatformOptions options)
    : win32_(std::move(win32)), automationFactory_(std::move(automationFactory)), options_(options) {}

// Members go in reverse order: the store's COM references, the cache request,
// the control view's condition, the automation object, and last COM itself.
WindowsPlatform::~WindowsPlatform() = default;

const SystemFacts& WindowsPlatform::systemFacts() { return kFacts; }

void WindowsPlatform::retain(RawRef object) { store_.retain(object); }

void WindowsPlatform::release(RawRef object) { store_.release(object); }

// ---- Process set-up and the failure alert

// A process without windows has no taskbar button: nothing to hide.
void WindowsPlatform::setAccessoryActivationPolicy() {}

void WindowsPlatform::activateIgnoringOtherApps() { win32_->comeToFront(); }

void WindowsPlatform::runAlert(std::string_view messageText, std::string_view informativeText,
                               std::string_view buttonTitle) {
  win32_->showAlert(toWide(messageText), toWide(informativeText), toWide(buttonTitle));
}

// ---- Accessibility

bool WindowsPlatform::isProcessTrusted() {
  if (!automationTried_) {
    automationTried_ = true;
    apartment_.emplace();
    if (apartment_->usable()) {
      IUIAutomation* made = nullptr;
      const HRESULT result = automationFactory_(&made);
      automation_ = ComPtr<IUIAutomation>::adopt(made);
      if (FAILED(result)) automation_.reset();
    }
    if (automation_) {
      boundTimeouts();
      if (FAILED(automation_->get_ControlViewCondition(controlView_.put()))) controlView_.reset();
      makeCaches();
    }
  }
  return automation_ && controlView_ && childCache_ && focusCache_;
}

// What a window's children are read with: each child's control type, name,
// class name and runtime identifier come with the list (a cache request's
// properties; its scope is the element itself and its filter the control
// view, UI Automation's defaults). The focused element comes with its process
// and runtime identifier.
void WindowsPlatform::makeCaches() {
  childCache_ = cacheRequestFor(
      *automation_.get(), {UIA_ControlTypePropertyId, UIA_NamePropertyId, UIA_ClassNamePropertyId, UIA_RuntimeIdPropertyId});
  focusCache_ = cacheRequestFor(*automation_.get(), {UIA_ProcessIdPropertyId, UIA_RuntimeIdPropertyId});
}

// Windows 8 and later (IUIAutomation2): a Resolve that does not answer costs
// seconds, not UI Automation's default of 20 s a call. Where the interface is
// missing (Windows 7, the model) the defaults stay.
void WindowsPlatform::boundTimeouts() {
  ComPtr<IUIAutomation2> bounded;
  if (SUCCEEDED(automation_->QueryInterface(IID_IUIAutomation2, reinterpret_cast<void**>(bounded.put()))) && bounded) {
    static_cast<void>(bounded->put_ConnectionTimeout(static_cast<DWORD>(options_.connectionTimeout.count())));
    static_cast<void>(bounded->put_TransactionTimeout(static_cast<DWORD>(options_.transactionTimeout.count())));
  }
}

void WindowsPlatform::requireAutomation() {
  if (!isProcessTrusted()) throw DesktopFailure(std::string(kUiAutomationUnavailable));
}

ComPtr<IUIAutomationCondition> WindowsPlatform::propertyCondition(PROPERTYID property, int value) {
  Variant variant;
  V_VT(variant.get()) = VT_I4;
  V_I4(variant.get()) = value;
  ComPtr<IUIAutomationCondition> condition;
  if (FAILED(automation_->CreatePropertyCondition(property, variant.value(), condition.put()))) condition.reset();
  return condition;
}

// Nothing to ask UI Automation: the process's windows are found through
// Win32 when they are read.
RawRef WindowsPlatform::createApplicationElement(ProcessId pid) {
  requireAutomation();
  return store_.make(ApplicationContent{pid, std::nullopt});
}

// UI Automation hands out a new element object at every read; two name the
// same element when their runtime identifiers are equal. Elements that came
// with their runtime identifier cached (listed children, the focused element)
// compare in the launcher's own process (CompareRuntimeIds compares two
// arrays); others through CompareElements, which may ask Resolve for them.
bool WindowsPlatform::isSameElement(RawRef raw, RawRef otherRaw) {
  const ElementContent* element = store_.get<ElementContent>(raw);
  const ElementContent* other = store_.get<ElementContent>(otherRaw);
  if (element == nullptr || other == nullptr) return false;
  BOOL same = FALSE;
  Variant first;
  Variant second;
  const auto cachedIdentifier = [](IUIAutomationElement& from, Variant& identifier) {
    return SUCCEEDED(from.GetCachedPropertyValue(UIA_RuntimeIdPropertyId, identifier.get())) &&
           V_VT(identifier.get()) == (VT_I4 | VT_ARRAY) && V_ARRAY(identifier.get()) != nullptr;
  };
  if (cachedIdentifier(*element->element.get(), first) && cachedIdentifier(*other->element.get(), second)) {
    return SUCCEEDED(automation_->CompareRuntimeIds(V_ARRAY(first.get()), V_ARRAY(second.get()), &same)) && same;
  }
  return SUCCEEDED(automation_->CompareElements(element->element.get(), other->element.get(), &same)) && same;
}

RawAttributeRead WindowsPlatform::copyAttributeValue(RawRef raw, std::string_view name) {
  if (ApplicationContent* application = store_.get<ApplicationContent>(raw)) {
    if (name == "AXWindows" || name == "AXChildren") return readWindows(*application);
    if (name == "AXMenuBar") return readMenuBar(*application);
    if (name == "AXFocusedUIElement") return readFocusedElement(*application);
    return failed(kAttributeUnsupported);
  }
  const ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return failed(kIllegalArgument);
  IUIAutomationElement* uia = element->element.get();
  if (name == "AXChildren") return readChildren(*element);
  if (name == "AXTitle") {
    Bstr title;
    const HRESULT result = uia->get_CurrentName(title.put());
    if (FAILED(result)) return failed(answerOf(result));
    return {kSuccess, store_.make(TextContent{toUtf8(title.view())})};
  }
  if (name == "AXRole") return readRole(*element);
  if (name == "AXValue") return readValue(*element);
  if (name == "AXSize") return readSize(*element);
  return failed(kAttributeUnsupported);
}

// The control type is read afresh (it is the read the launcher asked for);
// the class name, which only decides between a text area and a text field,
// was cached when the element was listed, and is read only where it was not.
RawAttributeRead WindowsPlatform::readRole(const ElementContent& element) {
  CONTROLTYPEID controlType = 0;
  HRESULT result = element.element->get_CurrentControlType(&controlType);
  if (FAILED(result)) return failed(answerOf(result));
  std::wstring className = element.className;
  if (className.empty() && needsClassName(controlType)) {
    Bstr read;
    result = element.element->get_CurrentClassName(read.put());
    if (FAILED(result)) return failed(answerOf(result));
    className = read.view();
  }
  return {kSuccess, store_.make(TextContent{launcherRole(controlType, element.place, className)})};
}

std::vector<ComPtr<IUIAutomationElement>> WindowsPlatform::topLevelElements(ProcessId pid) {
  std::vector<ComPtr<IUIAutomationElement>> windows;
  for (const WindowHandle handle : win32_->topLevelWindowsOf(pid)) {
    ComPtr<IUIAutomationElement> window;
    const HRESULT result = automation_->ElementFromHandle(reinterpret_cast<UIA_HWND>(handle), window.put());
    if (result == kUiaTimeout) throw DesktopFailure(std::string(kResolveNotAnswering));
    // A window closed since it was listed has no element: it is left out.
    if (SUCCEEDED(result) && window) windows.push_back(std::move(window));
  }
  return windows;
}

// The process's top-level windows (Win32's list, owned windows included:
// UI Automation shows a window with an owner under its owner, not under the
// desktop), each as its element.
RawAttributeRead WindowsPlatform::readWindows(ApplicationContent& application) {
  application.windows = topLevelElements(application.pid);
  std::vector<RawRef> items;
  for (const ComPtr<IUIAutomationElement>& window : *application.windows) {
    items.push_back(store_.make(ElementContent{window, application.pid, Place::TopLevel, false, window, {}, {}, {}}));
  }
  return {kSuccess, store_.make(ListContent{std::move(items)})};
}

RawAttributeRead WindowsPlatform::readMenuBar(ApplicationContent& application) {
  // On Windows the menu bar belongs to a window: it is looked for under the
  // windows the last read of the process's windows listed (enumerated now if
  // none was read), first among each window's children, where a QMainWindow
  // holds its QMenuBar, then deeper. Never from the desktop's root: that
  // would walk every other program's tree. A window with a title bar also
  // has the system menu's bar (a MenuBar whose AutomationId is
  // "SystemMenuBar", under the title bar): not that.
  if (!application.windows) application.windows = topLevelElements(application.pid);
  const ComPtr<IUIAutomationCondition> menuBar = propertyCondition(UIA_ControlTypePropertyId, UIA_MenuBarControlTypeId);
  ComPtr<IUIAutomationCondition> systemMenuBar;
  {
    Variant identifier;
    V_VT(identifier.get()) = VT_BSTR;
    V_BSTR(identifier.get()) = SysAllocString(L"SystemMenuBar");  // VariantClear frees it
    if (V_BSTR(identifier.get()) == nullptr ||
        FAILED(automation_->CreatePropertyCondition(UIA_AutomationIdPropertyId, identifier.value(), systemMenuBar.put()))) {
      systemMenuBar.reset();
    }
  }
  if (!menuBar || !systemMenuBar) return failed(kFailure);
  ComPtr<IUIAutomationCondition> notSystem;
  HRESULT result = automation_->CreateNotCondition(systemMenuBar.get(), notSystem.put());
  if (FAILED(result)) return failed(answerOf(result));
  ComPtr<IUIAutomationCondition> condition;
  result = automation_->CreateAndCondition(menuBar.get(), notSystem.get(), condition.put());
  if (FAILED(result)) return failed(answerOf(result));
  for (const TreeScope scope : {TreeScope_Children, TreeScope_Descendants}) {
    for (const ComPtr<IUIAutomationElement>& window : *application.windows) {
      ComPtr<IUIAutomationElement> found;
      result = window->FindFirst(scope, condition.get(), found.put());
      if (FAILED(result)) return failed(answerOf(result));
      if (found) {
        return {kSuccess,
                store_.make(ElementContent{std::move(found), application.pid, Place::Inner, true, window, {}, {}, {}})};
      }
    }
  }
  return failed(kNoValue);
}

// The element that holds Resolve's keyboard focus, where a key would go now.
// UI Automation's focused element is what the provider of the window with
// the keyboard focus names (GetFocusedElement; Qt's bridge answers the
// window's focus widget: qwindowsuiamainprovider.cpp, GetFocus, and
// QAccessibleWidget::focusChild). Qt's answer alone is not enough: a popup
// menu is shown without being activated (qwindowswindow.cpp, show_sys:
// SW_SHOWNOACTIVATE) and takes no focus widget (qapplication.cpp,
// openPopup: the focus widget stays, only sent a FocusOut), so while a menu
// is open Qt still names the command line, yet sends every key to the menu
// (qwidgetwindow.cpp, handleKeyEvent); and a window that a modal window of
// Resolve's blocks keeps its focus widget but takes no input (Qt disables
// it: qwindowswindow.cpp, windowEvent on WindowBlocked, setEnabled). So the
// answer is the focused element only when it is Resolve's, Resolve's
// foreground window takes input, and no popup of Resolve's is shown (the
// Workspace menu open again, or any menu or list the user opened); otherwise
// no value. The cost: one round trip for the focused element with its
// process and runtime identifier cached; the foreground window and the
// process's popup windows are Win32's, which Windows answers without asking
// Resolve (an ExpandCollapseState read of "Workspace" would cost one more
// and see only the menu the adapter opened).
RawAttributeRead WindowsPlatform::readFocusedElement(const ApplicationContent& application) {
  ComPtr<IUIAutomationElement> focused;
  const HRESULT result = automation_->GetFocusedElementBuildCache(focusCache_.get(), focused.put());
  if (FAILED(result)) return failed(answerOf(result));
  int pid = 0;
  if (!focused || FAILED(focused->get_CachedProcessId(&pid)) || pid != application.pid) return failed(kNoValue);
  const ForegroundWindow foreground = win32_->foregroundWindow();
  if (foreground.pid != application.pid || !foreground.enabled) return failed(kNoValue);
  if (win32_->qtPopupShown(application.pid)) return failed(kNoValue);
  return {kSuccess, store_.make(ElementContent{std::move(focused), application.pid, Place::Inner, false, {}, {}, {}, {}})};
}

// The containers looked through are nested this deep at most: deeper than any
// Console layout Qt gives (a QScrollArea's content widget is three unnamed
// containers down), and a bound on the round trips a look at a window with
// many nested containers (Resolve's main window) costs.
constexpr int kMostContainersLookedThrough = 6;

// The Console is the window with exactly two text areas among its children
// (automation/console.cpp): a third settles that a window is not it.
constexpr std::size_t kTextAreasThatRuleOutAConsole = 3;

// The element's children, each unnamed container among them replaced by its
// own children (isLookedThrough); one FindAllBuildCache for each element
// whose children are listed. The listing stops once `textAreas` has seen
// enough.
HRESULT WindowsPlatform::collectChildren(IUIAutomationElement* parent, int depth, std::vector<Listed>& listed,
                                         TextAreaCount& textAreas) {
  ComPtr<IUIAutomationElementArray> found;
  const HRESULT result = parent->FindAllBuildCache(TreeScope_Children, controlView_.get(), childCache_.get(), found.put());
  if (FAILED(result)) return result;
  int length = 0;
  if (!found || FAILED(found->get_Length(&length))) length = 0;
  for (int index = 0; index < length && textAreas.seen < textAreas.enough; ++index) {
    ComPtr<IUIAutomationElement> item;
    if (FAILED(found->GetElement(index, item.put())) || !item) continue;
    CONTROLTYPEID controlType = 0;
    Bstr name;
    Bstr className;
    // A property that did not come with the list is not there to decide by:
    // the element stays as it is.
    const bool cached = SUCCEEDED(item->get_CachedControlType(&controlType)) && SUCCEEDED(item->get_CachedName(name.put()));
    static_cast<void>(item->get_CachedClassName(className.put()));
    if (cached && depth < kMostContainersLookedThrough && isLookedThrough(controlType, name.view())) {
      // A container gone since it was listed takes its children with it.
      const HRESULT nested = collectChildren(item.get(), depth + 1, listed, textAreas);
      if (FAILED(nested)) static_cast<void>(answerOf(nested));
      continue;
    }
    if (cached && launcherRole(controlType, Place::Inner, className.view()) == "AXTextArea") ++textAreas.seen;
    listed.push_back({std::move(item), std::wstring(className.view())});
  }
  return S_OK;
}

RawAttributeRead WindowsPlatform::readChildren(const ElementContent& element) {
  std::vector<Listed> listed;
  // A window's children are read for the Console test and, in the Console,
  // for its two editors: past a third text area nothing changes what either
  // makes of the window, so Resolve's main window is not listed whole.
  TextAreaCount textAreas{element.place == Place::TopLevel ? kTextAreasThatRuleOutAConsole
                                                           : std::numeric_limits<std::size_t>::max()};
  const HRESULT result = collectChildren(element.element.get(), 0, listed, textAreas);
  if (FAILED(result)) return failed(answerOf(result));
  const Place place = element.menuBar ? Place::MenuBarItem : Place::Inner;
  // What is listed under a menu the adapter opened remembers which item opened it.
  const ComPtr<IUIAutomationExpandCollapsePattern>& openedBy = element.openedBy ? element.openedBy : element.expanded;
  std::vector<RawRef> items;
  for (Listed& child : listed) {
    items.push_back(store_.make(ElementContent{std::move(child.element), element.pid, place, false, element.window,
                                               std::move(child.className), {}, openedBy}));
  }
  return {kSuccess, store_.make(ListContent{std::move(items)})};
}

RawAttributeRead WindowsPlatform::readValue(const ElementContent& element) {
  ComPtr<IUIAutomationValuePattern> pattern;
  HRESULT result = element.element->GetCurrentPatternAs(UIA_ValuePatternId, IID_IUIAutomationValuePattern,
                                                        reinterpret_cast<void**>(pattern.put()));
  if (FAILED(result)) return failed(answerOf(result));
  if (!pattern) return failed(kAttributeUnsupported);
  Bstr value;
  result = pattern->get_CurrentValue(value.put());
  if (FAILED(result)) return failed(answerOf(result));
  return {kSuccess, store_.make(TextContent{toUtf8(value.view())})};
}

RawAttributeRead WindowsPlatform::readSize(const ElementContent& element) {
  Variant rectangle;
  const HRESULT result = element.element->GetCurrentPropertyValue(UIA_BoundingRectanglePropertyId, rectangle.get());
  if (FAILED(result)) return failed(answerOf(result));
  // VT_R8 | VT_ARRAY: left, top, width, height.
  if (V_VT(rectangle.get()) != (VT_R8 | VT_ARRAY) || V_ARRAY(rectangle.get()) == nullptr) return failed(kNoValue);
  SAFEARRAY* array = V_ARRAY(rectangle.get());
  LONG lower = 0;
  LONG upper = -1;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper - lower + 1 != 4) {
    return failed(kNoValue);
  }
  double width = 0;
  double height = 0;
  LONG widthIndex = lower + 2;
  LONG heightIndex = lower + 3;
  if (FAILED(SafeArrayGetElement(array, &widthIndex, &width)) || FAILED(SafeArrayGetElement(array, &heightIndex, &height))) {
    return failed(kNoValue);
  }
  return {kSuccess, store_.make(SizeContent{Size{width, height}})};
}

ResultCode WindowsPlatform::performAction(RawRef raw, std::string_view action) {
  if (const ApplicationContent* application = store_.get<ApplicationContent>(raw)) {
    if (action != "AXRaise") return kActionUnsupported;
    const WindowHandle window = win32_->mainWindowOf(application->pid);
    return window != 0 && win32_->bringForward(window, application->pid) ? kSuccess : kCannotComplete;
  }
  ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return kIllegalArgument;
  if (action == "AXPress") return press(*element);
  if (action == "AXRaise") {
    const WindowHandle window = nativeWindowOf(*element);
    return window != 0 && win32_->bringForward(window, element->pid) ? kSuccess : kCannotComplete;
  }
  return kActionUnsupported;
}

ResultCode WindowsPlatform::press(ElementContent& element) {
  // A menu bar's item or a submenu opens by expanding; a command is invoked.
  ComPtr<IUIAutomationExpandCollapsePattern> expandCollapse;
  HRESULT result = element.element->GetCurrentPatternAs(UIA_ExpandCollapsePatternId,
                                                        __uuidof(IUIAutomationExpandCollapsePattern),
                                                        reinterpret_cast<void**>(expandCollapse.put()));
  if (FAILED(result)) return answerOf(result, kActionUnsupported);
  if (expandCollapse) {
    const ResultCode expanded = resultOf(expandCollapse->Expand(), kActionUnsupported);
    if (expanded == kSuccess || expanded == kCannotComplete) element.expanded = std::move(expandCollapse);
    return expanded;
  }
  ComPtr<IUIAutomationInvokePattern> invoke;
  result = element.element->GetCurrentPatternAs(UIA_InvokePatternId, __uuidof(IUIAutomationInvokePattern),
                                                reinterpret_cast<void**>(invoke.put()));
  if (FAILED(result)) return answerOf(result, kActionUnsupported);
  if (!invoke) return kActionUnsupported;
  const ResultCode invoked = resultOf(invoke->Invoke(), kActionUnsupported);
  if (element.openedBy && (invoked == kSuccess || invoked == kCannotComplete)) {
    closeMenuOpenedBy(*element.openedBy.get());
  }
  return invoked;
}

// Qt's Invoke triggers the item's action and leaves its menu open (qmenu.cpp,
// QMenuPrivate::_q_actionTriggered: only the mouse's and the keyboard's
// activateAction hide the menus), and while a popup menu is open Qt sends
// every key to it, whichever window the key was posted to (qwidgetwindow.cpp,
// QWidgetWindow::handleKeyEvent): the Return meant for the Console would go
// to the menu. So the item whose Expand opened the menu is collapsed: Qt's
// Collapse performs ShowMenu while the menu is shown
// (qwindowsuiaexpandcollapseprovider.cpp), which hides a menu-bar item's open
// menu (qaccessiblemenu.cpp, QAccessibleMenuItem::doAction). One round trip
// when the menu has already closed, two when it is closed here. Collapse's
// answer is not read again: a menu that stays open (Qt ignores ShowMenu on a
// disabled item) is for the check before Return to find.
void WindowsPlatform::closeMenuOpenedBy(IUIAutomationExpandCollapsePattern& opener) {
  ExpandCollapseState state = ExpandCollapseState_LeafNode;
  const HRESULT result = opener.get_CurrentExpandCollapseState(&state);
  if (FAILED(result)) {
    static_cast<void>(answerOf(result));  // a Resolve that no longer answers ends the launch
    return;
  }
  if (state == ExpandCollapseState_Expanded || state == ExpandCollapseState_PartiallyExpanded) {
    static_cast<void>(opener.Collapse());
  }
}

WindowHandle WindowsPlatform::nativeWindowOf(const ElementContent& element) {
  for (IUIAutomationElement* candidate : {element.element.get(), element.window.get()}) {
    UIA_HWND handle = nullptr;
    if (candidate != nullptr && SUCCEEDED(candidate->get_CurrentNativeWindowHandle(&handle)) && handle != nullptr) {
      return reinterpret_cast<WindowHandle>(handle);
    }
  }
  return 0;
}

ResultCode WindowsPlatform::setAttributeTrue(RawRef raw, std::string_view name) {
  const ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return kIllegalArgument;
  if (name != "AXFocused") return kAttributeUnsupported;
  return focus(*element);
}

ResultCode WindowsPlatform::focus(const ElementContent& element) {
  const HRESULT result = element.element->SetFocus();
  if (FAILED(result)) return answerOf(result);
  // SetFocus can answer S_OK while Windows keeps the keyboard focus from a
  // window that is not in the foreground: the element itself tells.
  const auto end = std::chrono::steady_clock::now() + options_.focusWait;
  for (;;) {
    BOOL focused = FALSE;
    if (FAILED(element.element->get_CurrentHasKeyboardFocus(&focused))) focused = FALSE;
    if (focused != FALSE) break;
    if (std::chrono::steady_clock::now() >= end) throw DesktopFailure(std::string(kForegroundRefused));
    std::this_thread::sleep_for(kFocusPoll);
  }
  focusedWindow_ = nativeWindowOf(element);
  return kSuccess;
}

ResultCode WindowsPlatform::setAttributeText(RawRef raw, std::string_view name, std::string_view text) {
  const ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return kIllegalArgument;
  if (name != "AXValue") return kAttributeUnsupported;
  return writeValue(*element, text);
}

ResultCode WindowsPlatform::writeValue(const ElementContent& element, std::string_view text) {
  ComPtr<IUIAutomationValuePattern> pattern;
  HRESULT result = element.element->GetCurrentPatternAs(UIA_ValuePatternId, IID_IUIAutomationValuePattern,
                                                        reinterpret_cast<void**>(pattern.put()));
  if (FAILED(result)) return answerOf(result);
  if (!pattern) return kAttributeUnsupported;
  BOOL readOnly = TRUE;
  if (FAILED(pattern->get_CurrentIsReadOnly(&readOnly)) || readOnly != FALSE) return kCannotComplete;
  const std::wstring wide = toWide(text);
  const Bstr value = Bstr::of(wide);
  if (!value.get()) return kFailure;
  result = pattern->SetValue(value.get());
  if (FAILED(result)) return answerOf(result);
  Bstr written;
  if (FAILED(pattern->get_CurrentValue(written.put())) || written.view() != wide) return kCannotComplete;
  return kSuccess;
}

// ---- Attribute values

ValueKind WindowsPlatform::kindOf(RawRef value) { return store_.kindOf(value); }

std::string WindowsPlatform::text(RawRef value) {
  const TextContent* text = store_.get<TextContent>(value);
  return text != nullptr ? text->text : std::string();
}

std::size_t WindowsPlatform::listCount(RawRef list) {
  const ListContent* items = store_.get<ListContent>(list);
  return items != nullptr ? items->items.size() : 0;
}

RawRef WindowsPlatform::listItem(RawRef list, std::size_t index) {
  const ListContent* items = store_.get<ListContent>(list);
  return items != nullptr && index < items->items.size() ? items->items[index] : nullptr;
}

void WindowsPlatform::readSize(RawRef value, Size& size) {
  if (const SizeContent* held = store_.get<SizeContent>(value)) size = held->size;
}

// ---- Running applications

RawRef WindowsPlatform::runningApplications() {
  std::vector<RawRef> records;
  for (const ProcessEntry& process : win32_->processes()) {
    records.push_back(store_.make(ProcessContent{process.pid, canonicalIdentifier(process.executable)}));
  }
  return store_.make(ListContent{std::move(records)});
}

std::optional<std::string> WindowsPlatform::bundleIdentifier(RawRef app) {
  const ProcessContent* process = store_.get<ProcessContent>(app);
  return process != nullptr ? process->identifier : std::nullopt;
}

RawRef WindowsPlatform::bundleUrl(RawRef app) {
  const ProcessContent* process = store_.get<ProcessContent>(app);
  if (process == nullptr) return nullptr;
  const WindowHandle window = win32_->mainWindowOf(process->pid);
  return window != 0 ? store_.make(BringForwardContent{process->pid, window}) : nullptr;
}

ProcessId WindowsPlatform::processIdentifier(RawRef app) {
  const ProcessContent* process = store_.get<ProcessContent>(app);
  return process != nullptr ? process->pid : 0;
}

void WindowsPlatform::openUrl(RawRef url) {
  if (const BringForwardContent* target = store_.get<BringForwardContent>(url)) {
    static_cast<void>(win32_->bringForward(target->window, target->pid));  // a refusal does not stop the launch
  }
}

// ---- Keyboard events

RawRef WindowsPlatform::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) {
  if (virtualKey != kReturnVirtualKey) return nullptr;
  return store_.make(KeyEventContent{keyDown});
}

ResultCode WindowsPlatform::postToProcess(ProcessId pid, RawRef event) {
  const KeyEventContent* key = store_.get<KeyEventContent>(event);
  if (key == nullptr) return kIllegalArgument;
  // Windows presses the key whole (down and up) in one delivery.
  if (key->down) {
    const ResultCode pressed = win32_->pressReturn(pid, focusedWindow_);
    returnPressed_ = pressed == kSuccess;
    return pressed;
  }
  return returnPressed_ ? kSuccess : kFailure;
}

// ---- Files and time

std::string WindowsPlatform::homeDirectory() {
  const std::optional<std::wstring> folder = win32_->roamingAppDataFolder();
  if (!folder) throw DesktopFailure(std::string(kNoRoamingFolder));
  return toUtf8(*folder);
}

bool WindowsPlatform::fileExists(const std::string& path) { return win32_->fileExists(toWide(path)); }

void WindowsPlatform::runEventLoopFor(double seconds) { win32_->pumpMessagesFor(seconds); }

}  // namespace telmon::platform::windows_desktop
