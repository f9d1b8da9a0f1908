// The Linux desktop, operation by operation:
//
//   trust                  the accessibility bus answers: the registry lists its applications
//   running applications   the user's processes in pid order (/proc), those named
//                          `resolve` whose DISPLAY is the launcher's display first;
//                          identifier = the executable's file name, pid = the process id
//   bundle URL, opening    a record whose opening activates the process's main X window
//                          (as AXRaise does)
//   application element    the AT-SPI application whose process is that pid
//   AXWindows              the application's visible children, popups and tooltips left out
//   AXChildren             the children, unnamed layout containers looked through
//                          (a level of the tree in one batch of calls in flight
//                          together: each one's role, name, state and children)
//   AXRole                 text → AXTextArea (multi-line) / AXTextField; menu bar →
//                          AXMenuBar, its items → AXMenuBarItem; menu → AXMenu; menu item
//                          → AXMenuItem; a window → AXWindow; else "atspi:<role>"
//   AXTitle, AXValue       the name (the one read with the element's list, once, when
//                          nothing was done or waited for since); the text
//                          interface's whole text
//   AXSize                 the extents' size in screen coordinates
//   AXMenuBar              the nearest menu bar in the first window that has one
//                          (the windows read with their children)
//   AXPress                the first action named press, click, activate, showmenu or toggle
//                          (all names in one call); after an item of the menu the launcher
//                          opened, the menu's state is read, and a menu still showing is
//                          closed with its menu-bar item's action (Qt hides an open menu
//                          on ShowMenu): one batch more, two while the menu shows
//   AXFocusedUIElement     of the application: where Resolve's keys go, from one batch of
//                          states (the element the launcher focused, the menu it opened,
//                          the application's windows and their list): that element, the
//                          open menu, a window shown since the windows were listed (a
//                          modal dialog) or the active window; no value when unread
//   AXRaise                activates the element's window (found in X by pid and title):
//                          through sway's IPC when SWAYSOCK is set, else _NET_ACTIVE_WINDOW
//                          (a server timestamp), else raise and focus; then waits until
//                          the desktop calls it active, else DesktopFailure (saying
//                          so, or that another window of Resolve's kept the focus)
//   AXFocused := true      grabs the focus and waits until the element is FOCUSED (its
//                          state asked for with the grab, then again until it is; the
//                          focus wait, or the activation wait for a window the launcher
//                          did not raise); when
//                          another window of Resolve's holds the X focus, DesktopFailure
//   AXValue := text        only on an EDITABLE element that is not READ_ONLY; written,
//                          then read back (the two calls sent together: one
//                          connection keeps them in order)
//   key 36 (Return)        to the X window the launcher focused, or typed while the input
//                          focus is in the process's own window; refused otherwise, and
//                          while another window of the process holds the input focus;
//                          its release goes the way the press went
//   home, file exists      HOME, else the password database; stat
//   pause                  sleeping until the whole interval has passed
//
// Resolve running but absent from the bus (under Wayland, when the bus launcher
// published the bus to no X program, the launcher publishes it on the X root
// window as the bus launcher does on X11, and says so), and Resolve not answering within the
// messaging timeout, and a desktop that does not make a window active when asked,
// and Return refused to a Resolve that draws on Wayland itself (no X window, and Qt
// started to try its Wayland backend first),
// end the launch with their own sentences (DesktopFailure). So do the peers
// going away mid-launch: a call that failed is followed by local checks (the
// connection to the bus closed, Resolve's process ended), and a failed launch
// whose X connection broke is told as the display lost.

#include "platform/linux/linux_platform.hpp"

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "automation/sentences.hpp"
#include "platform/linux/alert/standard_error_alert.hpp"
#include "platform/linux/atspi/a11y_bus_address.hpp"
#include "platform/linux/atspi/atspi_client.hpp"
#include "platform/linux/atspi/element_tree.hpp"
#include "platform/linux/atspi/result_codes.hpp"
#include "platform/linux/atspi/role_mapping.hpp"
#include "platform/linux/linux_facts.hpp"
#include "platform/linux/session/pause.hpp"
#include "platform/linux/session/process_state.hpp"
#include "platform/linux/session/processes.hpp"
#include "platform/linux/session/sway_ipc.hpp"
#include "platform/linux/session/user_files.hpp"
#include "platform/linux/session/wayland_program.hpp"
#include "platform/linux/x11/x11_windows.hpp"

namespace telmon::platform::linux_desktop {

namespace {

// The launcher's key numbers are macOS virtual keys; 36 is Return.
constexpr std::uint16_t kReturnVirtualKey = 36;

// An element naming endless actions cannot hold the launcher.
constexpr int kMostActions = 64;

// The most times a menu the launcher opened is asked to close after one of
// its items was pressed (ShowMenu toggles the menu: closeOpenedMenu).
constexpr int kMenuCloseRequests = 2;

// Between two looks at a focus request's outcome (and at a process's end).
constexpr double kFocusPollSeconds = 0.01;

// How long a Resolve whose calls went unanswered is given to show it has
// ended (checkPeers); only ever waited after such a call.
constexpr std::chrono::milliseconds kProcessEndWait{250};

// The Console is the window with exactly two text areas among its children
// (automation/console.cpp): a third settles that a window is not it.
constexpr std::size_t kTextAreasThatRuleOutAConsole = 3;

// Another window of the process holds the X input focus, not `window`.
bool anotherWindowHoldsFocus(const XDisplay& x, ProcessId pid, Window window) {
  const std::optional<OwningClient> focused = focusedClient(x);
  return focused && focused->pid == pid && focused->window != window;
}

bool processRuns(ProcessId pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

RawAttributeRead failed(ResultCode code) { return {code, nullptr}; }

// Qt's QMenu is a popup menu; a menu is the same thing to the launcher.
bool isMenu(AtspiRole role) { return role == ATSPI_ROLE_POPUP_MENU || role == ATSPI_ROLE_MENU; }

bool isShowing(const std::optional<std::uint64_t>& states) {
  return states && hasState(*states, ATSPI_STATE_SHOWING);
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::unique_ptr<AlertPresenter> alerts, LinuxPlatformOptions options)
    : options_(std::move(options)), alerts_(std::move(alerts)), bus_(options_.messagingTimeout), atspi_(bus_) {
  bus_.setPeerCheck([this](Peer peer) { checkPeers(peer); });
}

LinuxPlatform::~LinuxPlatform() = default;

bool LinuxPlatform::connectDisplay() { return display() != nullptr; }

const XDisplay* LinuxPlatform::display() {
  if (!displayTried_) {
    displayTried_ = true;
    // An older libX11 ends the process when the connection breaks: the
    // sentence a failed launch would give is then said on the way out.
    display_ = XDisplay::open(nullptr, standardErrorAlert(automation::sentences::kAlertTitle, kDisplayLost));
  }
  if (display_ && display_->lost()) throw DesktopFailure(std::string(kDisplayLost));
  return display_ ? &*display_ : nullptr;
}

// A peer that went away mid-launch is told as such, not as a call that went
// unanswered: the bus (the launcher's connection closed with its daemon), or
// Resolve (its process ended; the X server going away ends it too, and is
// then the cause to tell). Only local checks: nothing is asked of the bus.
void LinuxPlatform::checkPeers(Peer peer) {
  if (bus_.connection() != nullptr && dbus_connection_get_is_connected(bus_.connection()) == FALSE) {
    throw DesktopFailure(std::string(kBusLost));
  }
  if (peer != Peer::Application || !applicationPid_) return;
  // A process that is ending closes its connections before the kernel marks
  // it ended: the bus may tell of it a moment before /proc does.
  const auto end = std::chrono::steady_clock::now() + kProcessEndWait;
  while (processLives(options_.procRoot, *applicationPid_)) {
    if (std::chrono::steady_clock::now() >= end) return;
    pauseFor(kFocusPollSeconds);
  }
  if (display_ && display_->checkLost()) throw DesktopFailure(std::string(kDisplayLost));
  throw DesktopFailure(std::string(kResolveQuit));
}

const SystemFacts& LinuxPlatform::systemFacts() { return kFacts; }

void LinuxPlatform::retain(RawRef object) { store_.retain(object); }

void LinuxPlatform::release(RawRef object) { store_.release(object); }

// ---- Process set-up and the failure alert

void LinuxPlatform::setAccessoryActivationPolicy() { alerts_->prepareProcess(); }

void LinuxPlatform::activateIgnoringOtherApps() { alerts_->comeToFront(); }

void LinuxPlatform::runAlert(std::string_view messageText, std::string_view informativeText,
                             std::string_view buttonTitle) {
  // A launch that failed once the X server had gone failed because of it,
  // whatever it saw on the way (a menu that never opened, a Console never
  // shown): that is the cause to tell, and the presenter, finding no
  // display, writes it to standard error. One round trip to the X server,
  // on the way out of a failed launch only.
  const bool displayLost = display_ && display_->checkLost();
  alerts_->showAlert(messageText, displayLost ? kDisplayLost : informativeText, buttonTitle);
}

// ---- Accessibility

bool LinuxPlatform::isProcessTrusted() {
  // Without a display there is no desktop to drive, and nowhere to show an
  // alert either: the alert then goes to standard error.
  if (display() == nullptr) throw DesktopFailure(std::string(kNoDisplay));
  if (!connection_) {
    const std::optional<std::string> address = a11yBusAddress(busAddressOnDisplay(), options_.messagingTimeout);
    if (address) connection_ = A11yConnection::open(*address, options_.messagingTimeout);
    if (!connection_) return false;
    bus_.useConnection(connection_->get());
  }
  try {
    registryAnswered_ = atspi_.desktopAnswered();
    return registryAnswered_;
  } catch (const DesktopFailure&) {
    return false;  // a registry that does not answer is no bus to use
  }
}

std::optional<std::string> LinuxPlatform::busAddressOnDisplay() {
  // Where AT-SPI's own library would look: the root window, unless under Wayland.
  const XDisplay* x = display();
  if (x == nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) return std::nullopt;
  return stringProperty(*x, x->root(), "AT_SPI_BUS");
}

bool LinuxPlatform::publishBusForXPrograms() {
  // Only where the bus launcher left the X programs of a Wayland session
  // without the address; never over an address someone published.
  const XDisplay* x = display();
  if (x == nullptr || std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
  if (stringProperty(*x, x->root(), "AT_SPI_BUS")) return false;
  const std::optional<std::string> address = sessionA11yBusAddress(options_.messagingTimeout);
  return address && setStringProperty(*x, x->root(), "AT_SPI_BUS", *address);
}

void LinuxPlatform::requireBus() {
  if (!registryAnswered_ && !isProcessTrusted()) throw DesktopFailure(std::string(kBusUnavailable));
}

RawRef LinuxPlatform::createApplicationElement(ProcessId pid) {
  requireBus();
  // The desktop lists only applications that joined the bus; the bus daemon
  // tells which process each one is. The list, then every process id, each
  // in one batch: the ids depend only on the list just read.
  const ChildList applications = atspi_.desktopChildren();
  if (!applications) throw DesktopFailure(std::string(kBusUnavailable));
  AtspiBatch pidBatch = atspi_.batch(Peer::Registry);
  std::vector<Asked<std::optional<ProcessId>>> pids;
  pids.reserve(applications->size());
  for (const AccessibleRef& application : *applications) pids.push_back(pidBatch.processId(application));
  const AtspiAnswers answers = pidBatch.send();
  for (std::size_t index = 0; index < applications->size(); ++index) {
    if (answers[pids[index]] == pid) {
      applicationPid_ = pid;
      return makeElement(
          ElementContent{(*applications)[index], pid, Place::Application, {}, ATSPI_ROLE_APPLICATION, std::nullopt,
                         std::nullopt},
          std::nullopt);
    }
  }
  // A Qt program started while accessibility was off never joins later.
  if (processRuns(pid)) {
    throw DesktopFailure(std::string(publishBusForXPrograms() ? kBusPublishedForXPrograms : kResolveNotOnBus));
  }
  // Gone meanwhile: an element like any other, whose every read fails.
  return makeElement(ElementContent{{}, pid, Place::Application, {}, std::nullopt, std::nullopt, std::nullopt},
                     std::nullopt);
}

// An object on the bus is named by its connection and path; an element of an
// application that has gone names nothing.
bool LinuxPlatform::isSameElement(RawRef raw, RawRef otherRaw) {
  const ElementContent* element = store_.get<ElementContent>(raw);
  const ElementContent* other = store_.get<ElementContent>(otherRaw);
  return element != nullptr && other != nullptr && element->accessible && element->accessible == other->accessible;
}

RawAttributeRead LinuxPlatform::copyAttributeValue(RawRef raw, std::string_view name) {
  ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return failed(kIllegalArgument);
  if (!element->accessible) return failed(kCannotComplete);
  const AccessibleRef& accessible = *element->accessible;

  if (name == "AXChildren") return readChildren(*element);
  if (name == "AXWindows") return readWindows(*element);
  if (name == "AXRole") return readRole(*element);
  if (name == "AXMenuBar") return readMenuBar(*element);
  if (name == "AXFocusedUIElement") return readFocusedElement(*element);
  if (name == "AXTitle") {
    std::optional<std::string> read = title(raw, *element);
    return read ? RawAttributeRead{kSuccess, store_.make(TextContent{std::move(*read)})} : failed(kCannotComplete);
  }
  if (name == "AXValue") {
    std::optional<std::string> value = atspi_.text(accessible);
    return value ? RawAttributeRead{kSuccess, store_.make(TextContent{std::move(*value)})} : failed(kCannotComplete);
  }
  if (name == "AXSize") {
    const std::optional<Size> size = atspi_.size(accessible);
    return size ? RawAttributeRead{kSuccess, store_.make(SizeContent{*size})} : failed(kCannotComplete);
  }
  return failed(kAttributeUnsupported);
}

std::optional<AtspiRole> LinuxPlatform::roleOf(ElementContent& element) {
  if (!element.role) element.role = atspi_.role(*element.accessible);
  return element.role;
}

std::optional<std::string> LinuxPlatform::title(RawRef raw, ElementContent& element) {
  // The launcher reads titles right after the list that found the elements
  // (a window's, a menu item's), with nothing done or waited for in between:
  // the name asked for with that list is that read's answer, made a moment
  // earlier in the same step. It serves once; every other title read, and
  // any after the launcher acted or waited, goes to the application.
  if (const auto found = namesFoundThisStep_.find(raw); found != namesFoundThisStep_.end()) {
    std::string name = std::move(found->second);
    namesFoundThisStep_.erase(found);
    return name;
  }
  return atspi_.name(*element.accessible);
}

RawRef LinuxPlatform::makeElement(ElementContent content, std::optional<std::string> foundName) {
  const RawRef made = store_.make(std::move(content));
  // Set or cleared, so that no name is left for an object at the same address.
  if (foundName) {
    namesFoundThisStep_.insert_or_assign(made, std::move(*foundName));
  } else {
    namesFoundThisStep_.erase(made);
  }
  return made;
}

RawRef LinuxPlatform::makeFound(FoundElement found, ProcessId pid, Place place,
                                const std::optional<AccessibleRef>& window, const std::optional<AccessibleRef>& menu) {
  const std::optional<AccessibleRef> ownWindow = place == Place::TopLevel ? found.accessible : window;
  return makeElement(
      ElementContent{std::move(found.accessible), pid, place, ownWindow, found.role, found.multiLine, menu},
      std::move(found.name));
}

RawAttributeRead LinuxPlatform::readChildren(ElementContent& element) {
  // An application's children are its windows.
  if (element.place == Place::Application) return readWindows(element);
  // A window's children are read for the Console test (exactly two text
  // areas) and, in the Console, for its two editors: once a third text area
  // is among them, nothing further changes what either makes of the window,
  // so the read goes no deeper: a window of thousands of widgets with three
  // text areas near its top (Resolve's main window as the size benchmark
  // generates it) is read a few levels down, not whole.
  std::optional<std::vector<FoundElement>> children =
      element.place == Place::TopLevel ? flattenedChildren(atspi_, *element.accessible, kTextAreasThatRuleOutAConsole)
                                       : flattenedChildren(atspi_, *element.accessible);
  if (!children) return failed(kCannotComplete);
  const std::optional<AtspiRole> role = roleOf(element);
  const Place place = role == ATSPI_ROLE_MENU_BAR ? Place::MenuBarItem : Place::Inner;
  const std::optional<AccessibleRef>& window = element.place == Place::TopLevel ? element.accessible : element.window;
  const std::optional<AccessibleRef> menu = role && isMenu(*role) ? element.accessible : std::nullopt;
  // The menu of the menu-bar item the launcher pressed: the one it opened.
  if (openedMenu_ && openedMenu_->item == element.accessible) {
    for (const FoundElement& child : *children) {
      if (isMenu(child.role)) openedMenu_->menu = child.accessible;
    }
  }
  std::vector<RawRef> items;
  items.reserve(children->size());
  for (FoundElement& child : *children) items.push_back(makeFound(std::move(child), element.pid, place, window, menu));
  return {kSuccess, store_.make(ListContent{std::move(items)})};
}

RawAttributeRead LinuxPlatform::readWindows(ElementContent& element) {
  if (element.place != Place::Application) return failed(kAttributeUnsupported);
  std::optional<std::vector<FoundElement>> windows =
      applicationWindows(atspi_, *element.accessible, WindowRead::Alone, &childrenAtLastList_);
  if (!windows) return failed(kCannotComplete);
  std::vector<RawRef> items;
  items.reserve(windows->size());
  for (FoundElement& window : *windows) {
    items.push_back(makeFound(std::move(window), element.pid, Place::TopLevel, {}, std::nullopt));
  }
  return {kSuccess, store_.make(ListContent{std::move(items)})};
}

RawAttributeRead LinuxPlatform::readRole(ElementContent& element) {
  // Where the element was found names it without a round trip.
  if (element.place != Place::Inner) {
    return {kSuccess, store_.make(TextContent{launcherRole(element.place, ATSPI_ROLE_INVALID, false)})};
  }
  const std::optional<AtspiRole> role = roleOf(element);
  if (!role) return failed(kCannotComplete);
  if (isTextRole(*role) && !element.multiLine) {
    const std::optional<std::uint64_t> states = atspi_.states(*element.accessible);
    if (!states) return failed(kCannotComplete);
    element.multiLine = hasState(*states, ATSPI_STATE_MULTI_LINE);
  }
  return {kSuccess, store_.make(TextContent{launcherRole(Place::Inner, *role, element.multiLine.value_or(false))})};
}

RawAttributeRead LinuxPlatform::readMenuBar(ElementContent& element) {
  // On Linux the menu bar belongs to a window, not to the application.
  if (element.place != Place::Application) return failed(kAttributeUnsupported);
  // The windows' children come with the windows: the search starts there.
  std::optional<std::vector<FoundElement>> windows =
      applicationWindows(atspi_, *element.accessible, WindowRead::WithTheirChildren, &childrenAtLastList_);
  if (!windows) return failed(kCannotComplete);
  for (FoundElement& window : *windows) {
    if (std::optional<FoundElement> menuBar = nearestMenuBar(atspi_, std::move(window.children))) {
      return {kSuccess, makeFound(std::move(*menuBar), element.pid, Place::Inner, window.accessible, std::nullopt)};
    }
  }
  return failed(kNoValue);
}

// AT-SPI names no application's focused element (and Qt's bridge offers no
// Collection to search for one), so the answer is put together from one batch
// of states: the element the launcher focused, its window, the menu it
// opened, and the application's children as of its last list of windows,
// with the list itself asked for again (only a child that is new since costs
// a second batch). Where Resolve's keys go, in Qt's terms:
//   - to the menu the launcher opened, while it shows (an open popup takes
//     every key, and the focused widget still reports FOCUSED meanwhile:
//     qapplication.cpp, openPopup);
//   - to a window that appeared since the windows were listed (an
//     application-modal dialog blocks every other window: Qt's bridge shows
//     it as one more visible child of the application, role dialog, with no
//     state of its own for modality, and its activation may come later);
//   - to the element the launcher focused while it is FOCUSED, or while no
//     window of Resolve's is active (another program has the focus: Qt keeps
//     the widget as its window's focus, and Return is sent to that window);
//   - else to the window that is active.
// Anything else, or a state that cannot be read, is no answer.
RawAttributeRead LinuxPlatform::readFocusedElement(ElementContent& application) {
  if (application.place != Place::Application) return failed(kAttributeUnsupported);
  if (!launcherFocusedElement_ || !launcherFocusedElement_->accessible) return failed(kNoValue);
  const ElementContent& focused = *launcherFocusedElement_;
  const std::optional<AccessibleRef> menu = openedMenu_ ? openedMenu_->menu : std::nullopt;
  using StatesAsked = Asked<std::optional<std::uint64_t>>;
  AtspiBatch batch = atspi_.batch(Peer::Application);
  const StatesAsked focusedAsked = batch.states(*focused.accessible);
  const Asked<ChildList> childrenAsked = batch.children(*application.accessible);
  // Asked only with a menu (a plain key rather than an optional one: GCC's
  // optimiser takes an optional's empty state for an unset value).
  StatesAsked menuAsked;
  if (menu) menuAsked = batch.states(*menu);
  std::vector<StatesAsked> listedAsked;
  listedAsked.reserve(childrenAtLastList_.size());
  for (const ApplicationChild& child : childrenAtLastList_) listedAsked.push_back(batch.states(child.accessible));
  const AtspiAnswers answers = batch.send();

  const std::optional<std::uint64_t> focusedStates = answers[focusedAsked];
  const ChildList children = answers[childrenAsked];
  if (!focusedStates || !children) return failed(kNoValue);
  if (menu && isShowing(answers[menuAsked])) {
    return {kSuccess, makeElement(ElementContent{*menu, application.pid, Place::Inner, focused.window,
                                                 ATSPI_ROLE_POPUP_MENU, std::nullopt, std::nullopt},
                                  std::nullopt)};
  }
  // Every child now, with its state: from this batch when it was listed
  // before, else from one more.
  struct Child {
    AccessibleRef accessible;
    std::optional<AtspiRole> role;
    std::optional<std::uint64_t> states;
    bool shownBefore = false;
  };
  std::vector<Child> now;
  std::vector<std::size_t> unlisted;
  for (const AccessibleRef& child : *children) {
    const auto known = std::ranges::find(childrenAtLastList_, child, &ApplicationChild::accessible);
    if (known == childrenAtLastList_.end()) {
      unlisted.push_back(now.size());
      now.push_back({child, std::nullopt, std::nullopt, false});
      continue;
    }
    const auto position = static_cast<std::size_t>(known - childrenAtLastList_.begin());
    now.push_back({child, known->role, answers[listedAsked[position]], known->shown});
  }
  if (!unlisted.empty()) {
    AtspiBatch more = atspi_.batch(Peer::Application);
    std::vector<std::pair<StatesAsked, Asked<std::optional<AtspiRole>>>> asked;
    asked.reserve(unlisted.size());
    for (const std::size_t index : unlisted) {
      const StatesAsked states = more.states(now[index].accessible);
      asked.emplace_back(states, more.role(now[index].accessible));
    }
    const AtspiAnswers read = more.send();
    for (std::size_t at = 0; at < unlisted.size(); ++at) {
      now[unlisted[at]].states = read[asked[at].first];
      now[unlisted[at]].role = read[asked[at].second];
    }
  }
  const auto windowElement = [&](const Child& window) {
    return RawAttributeRead{kSuccess, makeElement(ElementContent{window.accessible, application.pid, Place::TopLevel,
                                                                 window.accessible, window.role, std::nullopt,
                                                                 std::nullopt},
                                                  std::nullopt)};
  };
  const Child* active = nullptr;
  bool focusedWindowShown = false;
  for (const Child& child : now) {
    const bool shown = isShownWindow(child.states, child.role);
    if (shown && !child.shownBefore) return windowElement(child);
    if (child.accessible == focused.window) focusedWindowShown = shown;
    if (shown && hasState(*child.states, ATSPI_STATE_ACTIVE)) active = &child;
  }
  if (!focusedWindowShown) return failed(kNoValue);
  if (hasState(*focusedStates, ATSPI_STATE_FOCUSED) || active == nullptr) {
    return {kSuccess, makeElement(focused, std::nullopt)};
  }
  return windowElement(*active);
}

ResultCode LinuxPlatform::performAction(RawRef raw, std::string_view action) {
  ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return kIllegalArgument;
  if (!element->accessible) return kCannotComplete;
  if (action == "AXPress") {
    nextStep();
    return press(*element);
  }
  if (action == "AXRaise") return raise(raw, *element);
  return kActionUnsupported;
}

ResultCode LinuxPlatform::press(ElementContent& element) {
  const AccessibleRef& accessible = *element.accessible;
  // Every action's name in one call, then the first that presses.
  const std::optional<std::vector<std::string>> names = atspi_.actionNames(accessible);
  if (!names) return kActionUnsupported;
  const int count = std::min(static_cast<int>(names->size()), kMostActions);
  for (int index = 0; index < count; ++index) {
    if (!isPressAction((*names)[static_cast<std::size_t>(index)])) continue;
    if (element.place == Place::MenuBarItem) openedMenu_ = OpenedMenu{accessible, index, std::nullopt};
    const bool pressed = atspi_.doAction(accessible, index);
    if (openedMenu_ && openedMenu_->menu && element.menu == openedMenu_->menu) closeOpenedMenu();
    return pressed ? kSuccess : kFailure;
  }
  return kActionUnsupported;
}

// Qt's press of a menu item triggers its action and leaves the menu open
// (qaccessiblemenu.cpp, QAction::trigger; qmenu.cpp hides it only for a
// QWidgetAction), and an open menu takes every key (qwidgetwindow.cpp) until
// something closes it. Measured with the stand-in (Qt 5.15): right after the
// press of "Console" the Workspace menu still shows, on every desktop of the
// tests (Xvfb alone, openbox, mutter on X11, mutter with Xwayland, sway).
// What closed it later was Resolve's own doing: Qt closing its open popups
// from within QWidget::show() of the Console's new window (the menu's
// aboutToHide comes from QWidget::close() inside show(), before the window is
// raised or activated, and before any event of the desktop's). A Console that
// is already shown is not shown anew and closes nothing, and Resolve may show
// its Console otherwise; so the launcher closes the menu itself, at once,
// before the Console shows if it can (an activation that comes while a popup
// is open, Qt ignores: the Console would never get the focus). The menu's
// state is asked for in a batch of its own after the press was answered:
// whatever the press's handling queued in Resolve (a window shown at its next
// turn, which closes the menu) has run by then, since Qt handles what it was
// sent in order. ShowMenu toggles, so a menu Qt hides in the moment between
// that answer and the request would open again: the state is asked for with
// each request, and a menu still shown gets one more. One round trip after
// the press, one more while the menu shows; a menu that stays open is left
// for the check before Return.
void LinuxPlatform::closeOpenedMenu() {
  const OpenedMenu& opened = *openedMenu_;
  std::optional<std::uint64_t> menuStates = atspi_.states(*opened.menu);
  for (int request = 0; request < kMenuCloseRequests && isShowing(menuStates); ++request) {
    AtspiBatch close = atspi_.batch(Peer::Application);
    close.doAction(opened.item, opened.showMenuAction);  // unread: the state asked after it tells
    const Asked<std::optional<std::uint64_t>> statesAfter = close.states(*opened.menu);
    menuStates = close.send()[statesAfter];
  }
}

std::optional<Window> LinuxPlatform::xWindowOf(RawRef raw, ElementContent& element) {
  const XDisplay* x = display();
  if (x == nullptr) return std::nullopt;
  if (element.place == Place::Application) return mainWindow(clientWindows(*x), element.pid);
  if (!element.window) return std::nullopt;
  // A window's own title may come with the list that found it (title()).
  const std::optional<std::string> windowTitle =
      element.place == Place::TopLevel ? title(raw, element) : atspi_.name(*element.window);
  if (!windowTitle) return std::nullopt;
  return windowTitled(clientWindows(*x), element.pid, *windowTitle);
}

ResultCode LinuxPlatform::raise(RawRef raw, ElementContent& element) {
  const std::optional<Window> window = xWindowOf(raw, element);
  nextStep();  // after the look-up, which is still a read
  if (!window || !bringForward(*window, element.pid)) return kCannotComplete;
  if (element.accessible) raisedWindow_ = RaisedWindow{*element.accessible, *window};
  return kSuccess;
}

bool LinuxPlatform::bringForward(Window window, ProcessId pid) {
  const XDisplay& x = *display();
  const bool managed = windowManagerRuns(x);
  if (managed && windowIsActive(x, window, managed)) return true;
  // sway focuses only when asked over its IPC; elsewhere, or when sway
  // cannot be asked, the X11 request.
  const bool swayFocused =
      options_.swaySocket && runSwayCommand(*options_.swaySocket, swayFocusCommand(window), options_.messagingTimeout);
  if (!swayFocused && !activateWindow(x, window)) return false;
  // The launch's own stages cannot see a desktop that only marks the window
  // (the launch would end with nothing raised), so the desktop's answer is read.
  const auto end = std::chrono::steady_clock::now() + options_.activationWait;
  while (!windowIsActive(*display(), window, managed)) {
    if (std::chrono::steady_clock::now() >= end) {
      // Not the desktop's refusal when another window of Resolve's kept the focus.
      throw DesktopFailure(
          std::string(anotherWindowHoldsFocus(x, pid, window) ? kResolveKeptWindowInFront : kActivationRefused));
    }
    pauseFor(kFocusPollSeconds);
  }
  return true;
}

ResultCode LinuxPlatform::setAttributeTrue(RawRef raw, std::string_view name) {
  ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return kIllegalArgument;
  if (name != "AXFocused") return kAttributeUnsupported;
  if (!element->accessible) return kCannotComplete;
  nextStep();
  return focus(raw, *element);
}

ResultCode LinuxPlatform::focus(RawRef raw, ElementContent& element) {
  const AccessibleRef& accessible = *element.accessible;
  // Qt answers yes even when nothing got the focus: only the element's state
  // tells, and it may follow a moment later (the window's activation). The
  // first state is asked for with the grab: sent after it on the same
  // connection, it is answered after the grab was handled.
  AtspiBatch grab = atspi_.batch(Peer::Application);
  const Asked<bool> grabbed = grab.grabFocus(accessible);
  const Asked<std::optional<std::uint64_t>> statesAfter = grab.states(accessible);
  const AtspiAnswers answers = grab.send();
  if (!answers[grabbed]) return kCannotComplete;
  std::optional<std::uint64_t> states = answers[statesAfter];
  // The focus shows once its window is active. A window the launcher raised
  // is, or is about to be; one it could not (a Wayland program's, which has
  // no X window) waits for the desktop to activate it as it showed, and is
  // given the desktop's time for that.
  const bool raisedByLauncher = raisedWindow_ && element.window && raisedWindow_->accessible == *element.window;
  const auto end =
      std::chrono::steady_clock::now() + (raisedByLauncher ? options_.focusWait : options_.activationWait);
  while (!states || !hasState(*states, ATSPI_STATE_FOCUSED)) {
    if (std::chrono::steady_clock::now() >= end) {
      // The window was raised, and another of Resolve's took the focus back
      // (a modal dialog shown meanwhile): that is what to tell.
      const XDisplay* x = display();
      if (x != nullptr && raisedByLauncher && anotherWindowHoldsFocus(*x, element.pid, raisedWindow_->window)) {
        throw DesktopFailure(std::string(kResolveKeptWindowInFront));
      }
      return kCannotComplete;
    }
    pauseFor(kFocusPollSeconds);
    states = atspi_.states(accessible);
  }
  // The element's window: the one the launcher raised for it when it did.
  // Not the window holding the X input focus at this moment: Qt may report
  // the focus in a window it already counts as active before the X input
  // focus has followed (sway's Xwayland moves it a moment later), and the
  // focus window then is another of Resolve's. Otherwise the focus window,
  // and the title as the last resort.
  if (raisedByLauncher) {
    launcherFocusedWindow_ = raisedWindow_->window;
  } else {
    const XDisplay* x = display();
    const std::optional<OwningClient> focused = x != nullptr ? focusedClient(*x) : std::nullopt;
    launcherFocusedWindow_ =
        focused && focused->pid == element.pid ? std::optional(focused->window) : xWindowOf(raw, element);
  }
  launcherFocusedElement_ = element;
  return kSuccess;
}

ResultCode LinuxPlatform::setAttributeText(RawRef raw, std::string_view name, std::string_view text) {
  ElementContent* element = store_.get<ElementContent>(raw);
  if (element == nullptr) return kIllegalArgument;
  if (name != "AXValue") return kAttributeUnsupported;
  if (!element->accessible) return kCannotComplete;
  nextStep();
  return writeText(*element, std::string(text));
}

ResultCode LinuxPlatform::writeText(ElementContent& element, const std::string& text) {
  const AccessibleRef& accessible = *element.accessible;
  // Qt lets a program write into a read-only editor; the state tells, asked
  // before anything is written.
  const std::optional<std::uint64_t> states = atspi_.states(accessible);
  if (!states || !isWritable(*states)) return kCannotComplete;
  // The text read back is asked for with the write: sent after it on the
  // same connection, it is answered after the write was handled.
  AtspiBatch write = atspi_.batch(Peer::Application);
  const Asked<bool> written = write.setText(accessible, text);
  const Asked<std::optional<std::string>> readBack = write.text(accessible);
  const AtspiAnswers answers = write.send();
  if (!answers[written]) return kCannotComplete;
  return answers[readBack] == text ? kSuccess : kCannotComplete;
}

// ---- Attribute values

ValueKind LinuxPlatform::kindOf(RawRef value) { return store_.kindOf(value); }

std::string LinuxPlatform::text(RawRef value) {
  const TextContent* text = store_.get<TextContent>(value);
  return text != nullptr ? text->text : std::string();
}

std::size_t LinuxPlatform::listCount(RawRef list) {
  const ListContent* items = store_.get<ListContent>(list);
  return items != nullptr ? items->items.size() : 0;
}

RawRef LinuxPlatform::listItem(RawRef list, std::size_t index) {
  const ListContent* items = store_.get<ListContent>(list);
  return items != nullptr && index < items->items.size() ? items->items[index] : nullptr;
}

void LinuxPlatform::readSize(RawRef value, Size& size) {
  if (const SizeContent* held = store_.get<SizeContent>(value)) size = held->size;
}

// ---- Running applications

RawRef LinuxPlatform::runningApplications() {
  std::vector<ProcessRecord> processes = processesOf(options_.procRoot, ::geteuid());
  // The display the launcher drives, as it was opened.
  if (const XDisplay* x = display()) {
    preferProcessesOnDisplay(processes, kResolveExecutableNames, options_.procRoot, DisplayString(x->get()));
  }
  std::vector<RawRef> records;
  for (ProcessRecord& process : processes) {
    records.push_back(store_.make(ProcessContent{process.pid, std::move(process.executableName)}));
  }
  return store_.make(ListContent{std::move(records)});
}

std::optional<std::string> LinuxPlatform::bundleIdentifier(RawRef app) {
  const ProcessContent* process = store_.get<ProcessContent>(app);
  if (process == nullptr) return std::nullopt;
  return process->identifier;
}

RawRef LinuxPlatform::bundleUrl(RawRef app) {
  const ProcessContent* process = store_.get<ProcessContent>(app);
  return process != nullptr ? store_.make(BringForwardContent{process->pid}) : nullptr;
}

ProcessId LinuxPlatform::processIdentifier(RawRef app) {
  const ProcessContent* process = store_.get<ProcessContent>(app);
  return process != nullptr ? process->pid : 0;
}

void LinuxPlatform::openUrl(RawRef url) {
  const BringForwardContent* target = store_.get<BringForwardContent>(url);
  const XDisplay* x = display();
  if (target == nullptr || x == nullptr) return;
  nextStep();
  if (const std::optional<Window> window = mainWindow(clientWindows(*x), target->pid)) {
    static_cast<void>(bringForward(*window, target->pid));
  }
}

// ---- Keyboard events

RawRef LinuxPlatform::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) {
  const XDisplay* x = display();
  if (virtualKey != kReturnVirtualKey || x == nullptr) return nullptr;
  const std::optional<unsigned> keycode = keycodeFor(*x, XK_Return);
  return keycode ? store_.make(KeyEventContent{*keycode, keyDown}) : nullptr;
}

ResultCode LinuxPlatform::postToProcess(ProcessId pid, RawRef event) {
  const KeyEventContent* key = store_.get<KeyEventContent>(event);
  if (key == nullptr) return kIllegalArgument;
  nextStep();
  const XDisplay* x = display();
  if (x == nullptr) return kFailure;
  if (key->down) {
    waitForInputFocusToSettle(pid);
    lastKeyRoute_ = pressKey(*x, launcherFocusedWindow_, pid, key->keycode);
    pressedRoute_ = lastKeyRoute_;
  } else {
    const KeyRoute pressed = pressedRoute_.value_or(KeyRoute::Refused);
    lastKeyRoute_ = releaseKey(*x, pressed, launcherFocusedWindow_, key->keycode);
    pressedRoute_.reset();
    // A press the X server took has reached Resolve, which acts on it (Qt
    // runs the Console's command on the press); a server gone since holds no
    // key down, so nothing is left to release, and the launch did its part.
    if (pressed != KeyRoute::Refused && x->lost()) return kSuccess;
  }
  static_cast<void>(display());  // a key sent on a broken connection went nowhere
  if (*lastKeyRoute_ != KeyRoute::Refused) return kSuccess;
  if (runsAsWaylandProgram(*x, pid)) throw DesktopFailure(std::string(kResolveIsWaylandProgram));
  // Another window of Resolve's took the X input focus from the Console since
  // the check right before Return (Qt tells the bus of a focus change a moment
  // after X has it): the Console lost the keyboard focus, as that check says.
  if (key->down && launcherFocusedWindow_ && anotherWindowHoldsFocus(*x, pid, *launcherFocusedWindow_)) {
    throw DesktopFailure(std::string(automation::sentences::kConsoleLostFocus));
  }
  return kFailure;
}

// A key is refused while another window of Resolve's holds the X input focus
// (Qt would hand it to that window). Right after the launcher's window was
// activated the focus may still be on its way there (sway's Xwayland), so it
// is given the focus wait to arrive; a window that keeps it (a dialog of
// Resolve's) still has the key refused.
void LinuxPlatform::waitForInputFocusToSettle(ProcessId pid) {
  if (!launcherFocusedWindow_) return;
  const auto end = std::chrono::steady_clock::now() + options_.focusWait;
  for (;;) {
    const std::optional<OwningClient> focused = focusedClient(*display());
    if (!focused || focused->pid != pid || focused->window == *launcherFocusedWindow_) return;
    if (std::chrono::steady_clock::now() >= end) return;
    pauseFor(kFocusPollSeconds);
  }
}

bool LinuxPlatform::runsAsWaylandProgram(const XDisplay& x, ProcessId pid) {
  // Its windows are on the bus (the launch reached its Console), none is in X,
  // and Qt was started to try Wayland first: it drew them on the compositor.
  // A Qt program on X names its process on every window (_NET_WM_PID).
  const std::vector<ClientWindow> windows = clientWindows(x);
  const bool anyXWindow =
      std::ranges::any_of(windows, [pid](const ClientWindow& window) { return window.pid == pid; });
  return !anyXWindow && qtTriesWaylandFirst(qtPlatformEnvironmentOf(options_.procRoot, pid));
}

// ---- Files and time

std::string LinuxPlatform::homeDirectory() { return linux_desktop::homeDirectory(std::getenv("HOME"), ::getuid()); }

bool LinuxPlatform::fileExists(const std::string& path) { return pathExists(path); }

void LinuxPlatform::runEventLoopFor(double seconds) {
  nextStep();
  if (seconds > 0) requestedPauseSeconds_ += seconds;
  pauseFor(seconds);
}

}  // namespace telmon::platform::linux_desktop
