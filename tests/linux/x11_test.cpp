// The X side of the Linux desktop against a private Xvfb: errors that fail an
// operation instead of ending the process, finding a process's windows,
// activating one with and without a window manager, and Return delivered to
// Resolve's process only.

// GoogleTest first: Xlib's macros (None, Bool, Status...) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/linux/x11/x11_display.hpp"
#include "platform/linux/x11/x11_keys.hpp"
#include "platform/linux/x11/x11_server_time.hpp"
#include "platform/linux/x11/x11_windows.hpp"
#include "x_test_server.hpp"

namespace telmon::platform::linux_desktop {
namespace {

using std::chrono::seconds;
using testing::WindowClient;
using testing::XvfbServer;

constexpr pid_t kResolve = 4242;
constexpr pid_t kOther = 5151;

class XServerTest : public ::testing::Test {
 protected:
  XServerTest() : client_(server_.displayName()), display_(XDisplay::open(server_.displayName().c_str()).value()) {}

  XvfbServer server_;
  WindowClient client_;  // plays Resolve and the other applications
  XDisplay display_;     // the adapter's own connection
};

// ---- Errors

TEST_F(XServerTest, AFocusRequestForAnUnmappedWindowFailsAndTheProcessGoesOn) {
  const Window unmapped = client_.makeWindow(kResolve, "Console", false);
  const Window mapped = client_.makeWindow(kResolve, "Console", true);
  EXPECT_FALSE(activateWindow(display_, unmapped));
  // The connection is still usable, and the next operation succeeds.
  EXPECT_TRUE(activateWindow(display_, mapped));
}

TEST_F(XServerTest, AnErrorOutsideAnyTrapDoesNotEndTheProcess) {
  const Window unmapped = client_.makeWindow(kResolve, "Console", false);
  XSetInputFocus(display_.get(), unmapped, RevertToParent, CurrentTime);  // BadMatch, untrapped
  XSync(display_.get(), False);
  XErrorTrap trap(display_);
  EXPECT_FALSE(trap.failed()) << "an earlier error must not be counted against a later operation";
}

// The X server going away ends nothing but the connection: Xlib's default
// would end the process without a word, before the launcher could say why.
TEST(XServerGone, TheConnectionIsMarkedLostAndTheProcessGoesOn) {
  std::optional<XvfbServer> server(std::in_place);
  std::optional<XDisplay> display = XDisplay::open(server->displayName().c_str());
  ASSERT_TRUE(display);
  EXPECT_FALSE(display->checkLost()) << "a server that answers";
  server.reset();
  EXPECT_TRUE(display->checkLost());
  EXPECT_TRUE(display->lost());
  // Every request on it now does nothing: a read answers nothing (a request
  // without an answer reports no error either, hence lost()).
  EXPECT_EQ(stringProperty(*display, display->root(), "AT_SPI_BUS"), std::nullopt);
  EXPECT_TRUE(display->lost());
  display.reset();  // and closing it is safe
}

// Where libX11 is 1.7 or later (every build machine of ours), the way to go
// on is found in the loaded library, and the test above used it.
TEST(XServerGone, TheLoadedLibX11LetsTheProcessGoOn) { EXPECT_NE(loadedIOErrorExitHandlerSetter(), nullptr); }

// With a libX11 older than 1.7, Xlib ends the process once the connection
// breaks, whatever the handler does: the launcher's sentence is said first,
// and the status is a failure's.
TEST(XServerGoneOnAnOlderLibX11, TheLastWordsAreSaidAndTheProcessEndsWithStatus1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::optional<XvfbServer> server(std::in_place);
        std::optional<XDisplay> display =
            XDisplay::open(server->displayName().c_str(), "Telmon Captions: the display went away.\n", nullptr);
        if (!display || display->checkLost()) std::_Exit(3);
        server.reset();
        static_cast<void>(display->checkLost());
        std::_Exit(4);  // not reached: Xlib ends the process first
      },
      ::testing::ExitedWithCode(1), "^Telmon Captions: the display went away\\.\n");
}

TEST_F(XServerTest, ATrapReportsTheErrorsOfItsOwnRequestsOnly) {
  const Window unmapped = client_.makeWindow(kResolve, "Console", false);
  XErrorTrap outer(display_);
  {
    XErrorTrap inner(display_);
    XSetInputFocus(display_.get(), unmapped, RevertToParent, CurrentTime);
    EXPECT_TRUE(inner.failed());
    EXPECT_EQ(inner.firstErrorCode(), BadMatch);
  }
  XRaiseWindow(display_.get(), unmapped);
  EXPECT_FALSE(outer.failed());
  // A window that does not exist.
  XErrorTrap gone(display_);
  XRaiseWindow(display_.get(), unmapped + 1000);
  EXPECT_TRUE(gone.failed());
  EXPECT_EQ(gone.firstErrorCode(), BadWindow);
}

TEST_F(XServerTest, PropertiesOfAMissingWindowReadAsNothing) {
  const Window window = client_.makeWindow(kResolve, "DaVinci Resolve", true);
  XDestroyWindow(client_.get(), window);
  XSync(client_.get(), False);
  EXPECT_EQ(cardinalProperty(display_, window, "_NET_WM_PID"), std::nullopt);
  EXPECT_EQ(windowTitle(display_, window), "");
  EXPECT_TRUE(childWindows(display_, window).empty());
  EXPECT_EQ(processOfWindow(display_, window), std::nullopt);
}

// ---- Finding windows

TEST_F(XServerTest, FindsEveryWindowThatNamesItsProcessWithItsTitleAndState) {
  const Window main = client_.makeWindow(kResolve, "DaVinci Resolve", true, 600, 400);
  const Window console = client_.makeWindow(kResolve, "Console", true, 300, 200);
  const Window hiddenConsole = client_.makeWindow(kResolve, "Console", false);
  const Window decoy = client_.makeWindow(kOther, "Console", true, 500, 500);
  client_.makeWindow(0, "no process", true);
  // A window manager's frame: the client inside it names the process.
  const Window frame = client_.makeWindow(0, "", true, 320, 240);
  const Window framed = client_.makeWindow(kResolve, "TELMON CAPTIONS \u00B7 Captions", true, 300, 200, frame);

  const std::vector<ClientWindow> windows = clientWindows(display_);
  const auto find = [&](Window id) { return std::ranges::find(windows, id, &ClientWindow::id); };
  ASSERT_EQ(windows.size(), 5U);
  ASSERT_NE(find(framed), windows.end());
  EXPECT_EQ(find(framed)->title, "TELMON CAPTIONS \u00B7 Captions");
  EXPECT_EQ(find(main)->pid, kResolve);
  EXPECT_EQ(find(main)->area, 600 * 400);
  EXPECT_TRUE(find(console)->viewable);
  EXPECT_FALSE(find(hiddenConsole)->viewable);
  EXPECT_EQ(find(decoy)->pid, kOther);

  EXPECT_EQ(mainWindow(windows, kResolve), main);
  EXPECT_EQ(windowTitled(windows, kResolve, "Console"), console);
  EXPECT_EQ(windowTitled(windows, kResolve, "TELMON CAPTIONS \u00B7 Captions"), framed);
  EXPECT_EQ(processOfWindow(display_, framed), kResolve);
}

TEST_F(XServerTest, AChildWindowAndTheFocusInItBelongToTheClientAroundIt) {
  const Window console = client_.makeWindow(kResolve, "Console", true);
  const Window child = client_.makeWindow(0, "", true, 50, 20, console);
  const std::optional<OwningClient> owner = owningClient(display_, child);
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->window, console);
  EXPECT_EQ(owner->pid, kResolve);
  client_.focus(child);
  const std::optional<OwningClient> focused = focusedClient(display_);
  ASSERT_TRUE(focused.has_value());
  EXPECT_EQ(focused->window, console);
  // Nothing has the focus: no client.
  XSetInputFocus(client_.get(), None, RevertToNone, CurrentTime);
  XSync(client_.get(), False);
  EXPECT_EQ(focusedClient(display_).has_value(), false);
}

TEST_F(XServerTest, AWindowManagersClientListIsUsedWhenItHasOne) {
  const Window listed = client_.makeWindow(kResolve, "DaVinci Resolve", true);
  client_.makeWindow(kResolve, "Console", true);  // not in the list
  const Window check = client_.makeWindow(0, "manager", false);
  client_.setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
  client_.setWindowProperty(client_.root(), "_NET_SUPPORTING_WM_CHECK", check);
  client_.setWindowProperty(client_.root(), "_NET_CLIENT_LIST", listed);
  const std::vector<ClientWindow> windows = clientWindows(display_);
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(windows.front().id, listed);
}

struct Candidate {
  pid_t pid;
  const char* title;
  bool viewable;
  long area;
};

std::vector<ClientWindow> candidates(std::initializer_list<Candidate> list) {
  std::vector<ClientWindow> windows;
  Window id = 1;
  for (const Candidate& c : list) windows.push_back({id++, c.pid, c.title, c.viewable, c.area});
  return windows;
}

TEST(WindowChoice, TheMainWindowIsTheLargestViewableOneOfTheProcess) {
  EXPECT_EQ(mainWindow(candidates({{kResolve, "Console", true, 10}, {kResolve, "DaVinci Resolve", true, 100},
                                   {kOther, "Bigger", true, 1000}, {kResolve, "Hidden", false, 500}}),
                       kResolve),
            Window{2});
  // The earliest on a tie.
  EXPECT_EQ(mainWindow(candidates({{kResolve, "a", true, 50}, {kResolve, "b", true, 50}}), kResolve), Window{1});
  EXPECT_EQ(mainWindow(candidates({{kResolve, "Hidden", false, 500}, {kOther, "x", true, 1}}), kResolve),
            std::nullopt);
}

TEST(WindowChoice, ATitledWindowIsAViewableOneIfAnyAndAlwaysOfTheProcess) {
  EXPECT_EQ(windowTitled(candidates({{kResolve, "Console", false, 1}, {kResolve, "Console", true, 1}}), kResolve,
                         "Console"),
            Window{2});
  EXPECT_EQ(windowTitled(candidates({{kResolve, "Console", false, 1}}), kResolve, "Console"), Window{1});
  EXPECT_EQ(windowTitled(candidates({{kOther, "Console", true, 1}, {kResolve, "Console ", true, 1}}), kResolve,
                         "Console"),
            std::nullopt);
}

// ---- Activation

TEST_F(XServerTest, WithoutAWindowManagerTheWindowIsRaisedAndFocused) {
  const Window main = client_.makeWindow(kResolve, "DaVinci Resolve", true);
  client_.makeWindow(kOther, "Other", true);
  ASSERT_FALSE(windowManagerRuns(display_));
  ASSERT_TRUE(activateWindow(display_, main));
  Window focus = None;
  int revert = 0;
  XGetInputFocus(client_.get(), &focus, &revert);
  EXPECT_EQ(focus, main);
  EXPECT_EQ(childWindows(display_, display_.root()).back(), main) << "not on top";
}

TEST_F(XServerTest, TheServerTimeGoesOnAndLeavesNoWindowBehind) {
  const std::size_t windows = childWindows(display_, display_.root()).size();
  const Time first = ServerTime(display_).time();
  const Time second = ServerTime(display_).time();
  EXPECT_NE(first, static_cast<Time>(CurrentTime));
  EXPECT_GE(second, first);
  EXPECT_EQ(childWindows(display_, display_.root()).size(), windows);
}

TEST_F(XServerTest, AWindowManagerIsOnlyOneWhoseCheckWindowNamesItself) {
  const Window check = client_.makeWindow(0, "manager", false);
  client_.setWindowProperty(client_.root(), "_NET_SUPPORTING_WM_CHECK", check);
  EXPECT_FALSE(windowManagerRuns(display_)) << "a stale check window counted";
  client_.setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
  EXPECT_TRUE(windowManagerRuns(display_));
}

TEST_F(XServerTest, WithAWindowManagerTheManagerIsAskedToActivateTheWindow) {
  const Window main = client_.makeWindow(kResolve, "DaVinci Resolve", true);
  const Window check = client_.makeWindow(0, "manager", false);
  client_.setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
  client_.setWindowProperty(client_.root(), "_NET_SUPPORTING_WM_CHECK", check);
  // The test client is the manager: it receives what is asked of the root.
  XSelectInput(client_.get(), client_.root(), SubstructureRedirectMask);
  XSync(client_.get(), False);
  const Time before = ServerTime(display_).time();
  ASSERT_NE(before, static_cast<Time>(CurrentTime));
  ASSERT_TRUE(activateWindow(display_, main));
  const std::optional<XEvent> request = client_.nextEvent(main, ClientMessage, seconds(5));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->xclient.message_type, XInternAtom(client_.get(), "_NET_ACTIVE_WINDOW", False));
  EXPECT_EQ(request->xclient.data.l[0], 2) << "not sent as a pager acting for the user";
  // The server's own time, not CurrentTime (0), which managers take for a buggy client.
  EXPECT_GE(static_cast<Time>(request->xclient.data.l[1]), before);
  EXPECT_LE(static_cast<Time>(request->xclient.data.l[1]), ServerTime(display_).time());
  Window focus = None;
  int revert = 0;
  XGetInputFocus(client_.get(), &focus, &revert);
  EXPECT_NE(focus, main) << "the focus is the manager's to give";
}

// ---- Return

class KeyTest : public XServerTest {
 protected:
  KeyTest()
      : commandWindow_(client_.makeWindow(kResolve, "Console", true)),
        decoy_(client_.makeWindow(kOther, "Decoy", true)),
        returnKey_(keycodeFor(display_, XK_Return).value_or(0)) {}

  // The press, or the release that follows it.
  KeyRoute press(std::optional<Window> launcherFocused, bool keyDown = true) {
    if (keyDown) return pressed_ = pressKey(display_, launcherFocused, kResolve, returnKey_);
    return releaseKey(display_, pressed_, launcherFocused, returnKey_);
  }

  Window commandWindow_;
  Window decoy_;
  unsigned returnKey_;
  KeyRoute pressed_ = KeyRoute::Refused;
};

TEST_F(KeyTest, ReturnHasAKeycode) { EXPECT_NE(returnKey_, 0U); }

TEST_F(KeyTest, GoesStraightToTheWindowTheLauncherFocusedWhereverTheFocusIs) {
  client_.focus(decoy_);
  EXPECT_EQ(press(commandWindow_, true), KeyRoute::SentToWindow);
  EXPECT_EQ(press(commandWindow_, false), KeyRoute::SentToWindow);
  const std::optional<XEvent> down = client_.nextEvent(commandWindow_, KeyPress, seconds(5));
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->xkey.keycode, returnKey_);
  EXPECT_TRUE(client_.nextEvent(commandWindow_, KeyRelease, seconds(5)).has_value());
  EXPECT_FALSE(client_.received(decoy_, KeyPress));
}

TEST_F(KeyTest, IsTypedIntoTheFocusWhenThatIsResolvesOwnWindow) {
  client_.focus(commandWindow_);
  EXPECT_EQ(press(std::nullopt, true), KeyRoute::TypedIntoFocus);
  EXPECT_EQ(press(std::nullopt, false), KeyRoute::TypedIntoFocus);
  const std::optional<XEvent> down = client_.nextEvent(commandWindow_, KeyPress, seconds(5));
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->xkey.keycode, returnKey_);
}

TEST_F(KeyTest, AFocusedWindowThatNowBelongsToAnotherProcessIsPassedOver) {
  // The window the launcher focused names another process (a window id reused).
  client_.focus(commandWindow_);
  EXPECT_EQ(press(decoy_, true), KeyRoute::TypedIntoFocus);
  EXPECT_EQ(press(decoy_, false), KeyRoute::TypedIntoFocus);
  EXPECT_FALSE(client_.received(decoy_, KeyPress));
  EXPECT_TRUE(client_.received(commandWindow_, KeyPress));
}

// Qt gives a key to its window that holds the input focus, whichever of its
// windows it was sent to: with a dialog of Resolve's focused, nothing is sent.
TEST_F(KeyTest, IsRefusedWhileAnotherWindowOfResolveHoldsTheFocus) {
  const Window dialog = client_.makeWindow(kResolve, "Save Project", true);
  client_.focus(dialog);
  EXPECT_EQ(press(commandWindow_, true), KeyRoute::Refused);
  EXPECT_FALSE(client_.received(dialog, KeyPress));
  EXPECT_FALSE(client_.received(commandWindow_, KeyPress));
}

// Return runs the command, whose window (another of Resolve's) takes the
// focus before the release is sent: the release still follows its press, or
// Qt would see a key pressed and never released, and a key typed down would
// stay held in the server, repeating.
TEST_F(KeyTest, TheReleaseFollowsItsPressWhereverTheFocusWentMeanwhile) {
  const Window plugin = client_.makeWindow(kResolve, "TELMON CAPTIONS \u00b7 Captions", true);
  client_.focus(commandWindow_);
  ASSERT_EQ(press(commandWindow_, true), KeyRoute::SentToWindow);
  client_.focus(plugin);
  EXPECT_EQ(press(commandWindow_, false), KeyRoute::SentToWindow);
  EXPECT_TRUE(client_.nextEvent(commandWindow_, KeyRelease, seconds(5)).has_value());

  // Typed: released even where the focus went out of Resolve meanwhile (a
  // release presses nothing; a key left down would repeat there).
  client_.focus(commandWindow_);
  ASSERT_EQ(press(std::nullopt, true), KeyRoute::TypedIntoFocus);
  client_.focus(decoy_);
  EXPECT_EQ(press(std::nullopt, false), KeyRoute::TypedIntoFocus);
  EXPECT_TRUE(client_.nextEvent(decoy_, KeyRelease, seconds(5)).has_value());
  EXPECT_FALSE(client_.received(decoy_, KeyPress));
  EXPECT_FALSE(client_.received(plugin, KeyPress));
}

TEST_F(KeyTest, NothingIsReleasedAfterARefusedPress) {
  const Window dialog = client_.makeWindow(kResolve, "Save Project", true);
  client_.focus(dialog);
  ASSERT_EQ(press(commandWindow_, true), KeyRoute::Refused);
  EXPECT_EQ(press(commandWindow_, false), KeyRoute::Refused);
  EXPECT_FALSE(client_.received(commandWindow_, KeyRelease));
  EXPECT_FALSE(client_.received(dialog, KeyRelease));
}

struct RefusalCase {
  const char* what;
  bool focusOnDecoy;        // else no focus at all
  bool launcherWindowGone;  // else the launcher focused nothing
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class KeyRefusalTest : public KeyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(KeyRefusalTest, NothingReachesAnotherProcess) {
  const RefusalCase& c = GetParam();
  std::optional<Window> launcherFocused;
  if (c.launcherWindowGone) {
    const Window gone = client_.makeWindow(kResolve, "Console", true);
    XDestroyWindow(client_.get(), gone);
    XSync(client_.get(), False);
    launcherFocused = gone;
  }
  if (c.focusOnDecoy) {
    client_.focus(decoy_);
  } else {
    XSetInputFocus(client_.get(), None, RevertToNone, CurrentTime);
    XSync(client_.get(), False);
  }
  EXPECT_EQ(press(launcherFocused, true), KeyRoute::Refused);
  EXPECT_FALSE(client_.received(decoy_, KeyPress));
  EXPECT_FALSE(client_.received(commandWindow_, KeyPress));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyRefusalTest,
                         ::testing::Values(RefusalCase{"FocusOnAnotherProcess", true, false},
                                           RefusalCase{"NoFocus", false, false},
                                           RefusalCase{"LauncherWindowGoneFocusElsewhere", true, true}),
                         [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace telmon::platform::linux_desktop
