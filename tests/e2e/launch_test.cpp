// Whole launches of the real launcher against the stand-in Resolve, through
// the real accessibility bus, real X windows and real key events. Runs inside
// headless-session.sh, with and without a window manager.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "atspi_probe.hpp"
#include "automation/command_text.hpp"
#include "automation/sentences.hpp"
#include "child_process.hpp"
#include "launch_support.hpp"
#include "platform/linux/linux_facts.hpp"
#include "stand_in_process.hpp"
#include "wait_until.hpp"
#include "x11_desktop.hpp"
#include "x_test_server.hpp"

// After GoogleTest's headers: Xlib's macros (None, Bool, Status...) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace telmon::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;
namespace sentences = automation::sentences;
namespace facts = platform::linux_desktop;

constexpr const char* kMainWindow = "DaVinci Resolve";
constexpr const char* kConsole = "Console";
constexpr const char* kModalDialog = "Save Project";  // the stand-in's modal dialog (--fault …:modal-dialog)

// The Console's command line: its editable multi-line text area.
std::optional<std::string> commandLineText(const AtspiProbe& probe, pid_t pid) {
  const Accessible console = probe.waitForWindow(pid, kConsole, kTimeout);
  for (const Accessible& area : findDescendants(console, [](const Accessible& element) {
         return role(element) == ATSPI_ROLE_TEXT && hasState(element, ATSPI_STATE_EDITABLE);
       })) {
    return text(area);
  }
  return std::nullopt;
}

enum class Resolve { Running, NotRunning, Stopped };

struct LaunchCase {
  const char* name = "";
  std::vector<std::string> standInOptions = {};
  std::optional<std::string_view> sentence = {};  // nothing: the launch succeeds
  bool commandRuns = false;                       // the Console receives the command and runs it
  std::vector<std::string> windowsAfter = {};     // the stand-in's windows once the launcher has ended
  Resolve resolve = Resolve::Running;
  bool scriptInstalled = true;
  std::string_view homeName = "editor";
  std::optional<std::string> commandLineAfter = {};  // the command line's text at the end
  bool readyOnTheBus = true;                         // the stand-in is waited for on the bus first
  std::optional<std::string> logged = {};            // a line the stand-in must have logged (a fault's)

  friend std::ostream& operator<<(std::ostream& out, const LaunchCase& c) { return out << c.name; }
};

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {
 protected:
  AtspiProbe probe;
};

TEST_P(LaunchTest, EndsAsTheUserExpects) {
  const LaunchCase& c = GetParam();
  const Home home(c.homeName, c.scriptInstalled);
  std::optional<StandInProcess> standIn;
  if (c.resolve != Resolve::NotRunning) {
    standIn.emplace(standInPath(), c.standInOptions);
    if (c.readyOnTheBus) {
      probe.waitForMenuBar(standIn->pid(), kTimeout);
    } else {
      ASSERT_TRUE(standIn->waitForLogLine("ready", kTimeout));
    }
    if (c.resolve == Resolve::Stopped) standIn->signal(SIGSTOP);
  }

  const LaunchOutcome outcome = launch(probe, home);

  ASSERT_TRUE(outcome.status.has_value()) << "the launcher did not end";
  if (c.sentence) {
    EXPECT_EQ(*outcome.status, 1);
    EXPECT_THAT(outcome.alerts, ElementsAre(IsAlert(alertWith(*c.sentence))));
  } else {
    EXPECT_EQ(*outcome.status, 0);
    EXPECT_THAT(outcome.alerts, IsEmpty());
  }
  if (!standIn) return;
  if (c.resolve == Resolve::Stopped) {
    // Told promptly: one bounded wait for the bus, not a read after read.
    EXPECT_LT(outcome.took, 10s);
    standIn->signal(SIGCONT);
    probe.waitForMenuBar(standIn->pid(), kTimeout);
  }
  if (c.commandRuns) {
    ASSERT_TRUE(standIn->waitForLogLine("ran", kTimeout)) << ::testing::PrintToString(standIn->logLines());
    EXPECT_THAT(submissions(*standIn), ElementsAre("received: " + home.command(), "ran"));
    probe.waitForWindow(standIn->pid(), kPluginWindow, kTimeout);
  } else {
    EXPECT_THAT(submissions(*standIn), IsEmpty());
  }
  if (c.readyOnTheBus) {
    EXPECT_THAT(probe.windowTitles(standIn->pid()), UnorderedElementsAreArray(c.windowsAfter));
  }
  if (c.commandLineAfter) {
    EXPECT_EQ(commandLineText(probe, standIn->pid()), c.commandLineAfter);
  }
  if (c.logged) {
    EXPECT_THAT(standIn->logLines(), Contains(*c.logged));
  }
  // No key reached a dialog of Resolve's: its buttons log their presses.
  EXPECT_THAT(standIn->logLines(), Not(Contains(::testing::StartsWith("dialog: "))));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LaunchTest,
    ::testing::Values(
        LaunchCase{.name = "ConsoleClosedIsOpenedThroughTheMenu",
                   .standInOptions = {"--console-delay", "300"},
                   .sentence = std::nullopt,
                   .commandRuns = true,
                   .windowsAfter = {kMainWindow, kConsole, kPluginWindow}},
        LaunchCase{.name = "ConsoleAlreadyOpen",
                   .standInOptions = {"--console-open"},
                   .sentence = std::nullopt,
                   .commandRuns = true,
                   .windowsAfter = {kMainWindow, kConsole, kPluginWindow}},
        LaunchCase{.name = "UnfinishedTextIsRefusedAndLeftUnchanged",
                   .standInOptions = {"--console-open", "--command-line-text", "local x ="},
                   .sentence = sentences::kUnfinishedCommand,
                   .windowsAfter = {kMainWindow, kConsole},
                   .commandLineAfter = "local x ="},
        LaunchCase{.name = "ScriptNotInstalled",
                   .standInOptions = {"--console-open"},
                   .sentence = sentences::kNotInstalled,
                   .windowsAfter = {kMainWindow, kConsole},
                   .scriptInstalled = false,
                   .commandLineAfter = ""},
        LaunchCase{.name = "ResolveNotRunning",
                   .standInOptions = {},
                   .sentence = sentences::kResolveNotRunning,
                   .resolve = Resolve::NotRunning},
        LaunchCase{.name = "ResolveStartedWithAccessibilityOff",
                   .standInOptions = {"--accessibility", "off"},
                   .sentence = facts::kResolveNotOnBus,
                   .readyOnTheBus = false},
        LaunchCase{.name = "ResolveStoppedDoesNotAnswer",
                   .standInOptions = {"--console-open"},
                   .sentence = facts::kResolveNotAnswering,
                   .windowsAfter = {kMainWindow, kConsole},
                   .resolve = Resolve::Stopped},
        LaunchCase{.name = "GermanMenus",
                   .standInOptions = {"--german"},
                   .sentence = sentences::kMenuPathNotFound,
                   .windowsAfter = {kMainWindow}},
        LaunchCase{.name = "ConsoleNeverOpens",
                   .standInOptions = {"--console-never-opens"},
                   .sentence = sentences::kConsoleDidNotOpen,
                   .windowsAfter = {kMainWindow}},
        // The stand-in runs the script from the path the launcher escaped.
        LaunchCase{.name = "HomeWithQuoteAndBackslash",
                   .standInOptions = {"--console-open"},
                   .sentence = std::nullopt,
                   .commandRuns = true,
                   .windowsAfter = {kMainWindow, kConsole, kPluginWindow},
                   .homeName = "the \"editor\" \\ home"},
        // Another process's window takes the focus while the command is typed:
        // Return still reaches the Console, and nothing reaches the decoy.
        LaunchCase{.name = "FocusTakenByAnotherProcessBeforeReturn",
                   .standInOptions = {"--console-open", "--decoy-steals-focus"},
                   .sentence = std::nullopt,
                   .commandRuns = true,
                   .windowsAfter = {kMainWindow, kConsole, kPluginWindow}},
        // Nothing but the launcher closes the Workspace menu once "Console"
        // is pressed, as in a Qt where nothing else does: it closes the menu
        // it opened, and Return reaches the command line.
        LaunchCase{.name = "MenuHeldOpenAfterConsoleIsPressed",
                   .standInOptions = {"--console-delay", "300", "--menu-stays-open"},
                   .sentence = std::nullopt,
                   .commandRuns = true,
                   .windowsAfter = {kMainWindow, kConsole, kPluginWindow},
                   .logged = "menu hidden: Workspace"},
        // The Console shown at once after the press: Qt closes the menu
        // while the launcher may be closing it too.
        LaunchCase{.name = "ConsoleShownAtOnceAfterThePress",
                   .standInOptions = {"--console-delay", "0"},
                   .sentence = std::nullopt,
                   .commandRuns = true,
                   .windowsAfter = {kMainWindow, kConsole, kPluginWindow}},
        // Something of Resolve's takes the keys after the text was set:
        // nothing is pressed, and the user is told what to do.
        LaunchCase{.name = "MenuReopenedWhenTheTextIsSet",
                   .standInOptions = {"--console-delay", "300", "--fault", "text-set:reopen-menu"},
                   .sentence = sentences::kConsoleLostFocus,
                   .windowsAfter = {kMainWindow, kConsole},
                   .logged = "fault: menu reopened"},
        LaunchCase{.name = "ModalDialogOpenedWhenTheTextIsSet",
                   .standInOptions = {"--console-open", "--fault", "text-set:modal-dialog"},
                   .sentence = sentences::kConsoleLostFocus,
                   .windowsAfter = {kMainWindow, kConsole, kModalDialog},
                   .logged = "fault: modal dialog shown"}),
    [](const auto& road) { return std::string(road.param.name); });

// The decoy logs every key it receives; with the launch above it must log none.
TEST_F(LaunchTest, NothingReachesTheDecoyThatTookTheFocus) {
  const Home home("editor", true);
  StandInProcess standIn(standInPath(), {"--console-open", "--decoy-steals-focus"});
  probe.waitForWindow(standIn.pid(), kConsole, kTimeout);
  ASSERT_TRUE(waitUntil(kTimeout, [&] { return !standIn.decoyLogLines().empty(); }));

  const LaunchOutcome outcome = launch(probe, home);

  ASSERT_EQ(outcome.status, 0);
  ASSERT_TRUE(standIn.waitForLogLine("ran", kTimeout));
  EXPECT_THAT(standIn.logLines(), Contains("decoy: focus taken")) << "the decoy never had the focus";
  EXPECT_THAT(standIn.decoyLogLines(), Not(Contains(::testing::StartsWith("key: "))));
}

// A second launch finds the plug-in window open: it raises it and types nothing.
TEST_F(LaunchTest, SecondLaunchRaisesThePluginWindowAndTypesNothing) {
  const Home home("editor", true);
  StandInProcess standIn(standInPath(), {"--console-delay", "300"});
  probe.waitForMenuBar(standIn.pid(), kTimeout);
  const LaunchOutcome first = launch(probe, home);
  ASSERT_EQ(first.status, 0) << ::testing::PrintToString(first.alerts);
  ASSERT_TRUE(standIn.waitForLogLine("ran", kTimeout));
  probe.waitForWindow(standIn.pid(), kPluginWindow, kTimeout);

  const LaunchOutcome second = launch(probe, home);

  EXPECT_EQ(second.status, 0);
  EXPECT_THAT(second.alerts, IsEmpty());
  EXPECT_THAT(submissions(standIn), ElementsAre("received: " + home.command(), "ran"));
  EXPECT_EQ(commandLineText(probe, standIn.pid()), "");
  EXPECT_THAT(probe.windowTitles(standIn.pid()), UnorderedElementsAreArray({kMainWindow, kConsole, kPluginWindow}));
}

// The window the window manager calls active (_NET_ACTIVE_WINDOW; None while
// a Wayland-native window has the focus), and the process it belongs to.
std::optional<Window> activeXWindow(const X11Desktop& desktop) {
  Display* display = desktop.display();
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display),
                                        XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &after, &data);
  std::optional<Window> active;
  if (status == Success && data != nullptr && items == 1) active = *reinterpret_cast<const Window*>(data);
  if (data != nullptr) XFree(data);
  return active;
}

std::optional<pid_t> activeXWindowPid(const X11Desktop& desktop) {
  const std::optional<Window> active = activeXWindow(desktop);
  return active && *active != None ? desktop.windowPid(*active) : std::nullopt;
}

enum class Before { ConsoleOpen, SecondLaunch };

struct ActiveElsewhereCase {
  const char* name;
  Before before;
  const char* backend;  // GDK_BACKEND of the other program's window: x11, or wayland (native)
  friend std::ostream& operator<<(std::ostream& out, const ActiveElsewhereCase& c) { return out << c.name; }
};

class ActiveElsewhereTest : public ::testing::TestWithParam<ActiveElsewhereCase> {
 protected:
  AtspiProbe probe;
};

// Another program's window is the active one when the launch starts (the
// desktop gave it the focus): the launch still reaches Resolve, brings its
// window forward, and no key reaches the other program (a GTK dialog whose
// "OK" Return would press, ending it).
TEST_P(ActiveElsewhereTest, TheLaunchBringsResolveForwardAndTypesNothingElsewhere) {
  const ActiveElsewhereCase& c = GetParam();
  if (std::getenv("TELMON_SESSION_WM") == nullptr || *std::getenv("TELMON_SESSION_WM") == '\0') {
    GTEST_SKIP() << "without a window manager nothing gives a new window the focus";
  }
  if (std::string_view(c.backend) == "wayland" && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_SKIP() << "no Wayland compositor in this session";
  }
  const Home home("editor", true);
  StandInProcess standIn(standInPath(),
                         c.before == Before::ConsoleOpen ? std::vector<std::string>{"--console-open"}
                                                         : std::vector<std::string>{"--console-delay", "300"});
  probe.waitForMenuBar(standIn.pid(), kTimeout);
  if (c.before == Before::SecondLaunch) {
    const LaunchOutcome first = launch(probe, home);
    ASSERT_EQ(first.status, 0) << ::testing::PrintToString(first.alerts);
    ASSERT_TRUE(standIn.waitForLogLine("ran", kTimeout));
    probe.waitForWindow(standIn.pid(), kPluginWindow, kTimeout);
  } else {
    probe.waitForWindow(standIn.pid(), kConsole, kTimeout);
  }
  const X11Desktop desktop;
  ChildProcess other({TELMON_DIALOG_SAMPLE_PATH, "another program's window"}, {{"GDK_BACKEND", c.backend}});
  probe.waitForDialog(other.pid(), kTimeout);
  // GTK reports a Wayland-native window active only with a keyboard, which a
  // headless compositor lacks; X then sees the focus leave its windows.
  const bool native = std::string_view(c.backend) == "wayland";
  ASSERT_TRUE(waitUntil(kTimeout, [&] {
    return native ? activeXWindow(desktop) == None : activeXWindowPid(desktop) == other.pid();
  })) << "the other program's window never became active";

  const LaunchOutcome outcome = launch(probe, home);

  ASSERT_EQ(outcome.status, 0) << ::testing::PrintToString(outcome.alerts);
  EXPECT_THAT(outcome.alerts, IsEmpty());
  ASSERT_TRUE(standIn.waitForLogLine("ran", kTimeout));
  EXPECT_THAT(submissions(standIn), ElementsAre("received: " + home.command(), "ran"));
  probe.waitForWindow(standIn.pid(), kPluginWindow, kTimeout);
  if (c.before == Before::SecondLaunch) {
    EXPECT_TRUE(waitUntil(kTimeout, [&] { return activeWindowTitle(probe, standIn.pid()) == kPluginWindow; }))
        << "active: " << activeWindowTitle(probe, standIn.pid()).value_or("none");
  } else {
    EXPECT_TRUE(waitUntil(kTimeout, [&] { return activeWindowTitle(probe, standIn.pid()).has_value(); }))
        << "no window of the stand-in is active";
  }
  EXPECT_EQ(activeXWindowPid(desktop), standIn.pid());
  EXPECT_EQ(activeWindowTitle(probe, other.pid()), std::nullopt);
  EXPECT_TRUE(other.running()) << "a key reached the other program's dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ActiveElsewhereTest,
    ::testing::Values(ActiveElsewhereCase{"ConsoleOpenWithAnXWindowActive", Before::ConsoleOpen, "x11"},
                      ActiveElsewhereCase{"SecondLaunchWithAnXWindowActive", Before::SecondLaunch, "x11"},
                      ActiveElsewhereCase{"ConsoleOpenWithAWaylandWindowActive", Before::ConsoleOpen, "wayland"},
                      ActiveElsewhereCase{"SecondLaunchWithAWaylandWindowActive", Before::SecondLaunch, "wayland"}),
    [](const auto& road) { return std::string(road.param.name); });

// Resolve as a native Wayland program (Qt 6 on its Wayland backend): it has
// no X window, so the launcher cannot press Return. It opens the Console
// through the bus, leaves the command there and says why, with both ways out;
// nothing runs, and no key reaches another program's X window, which takes
// the X input focus while the command is typed.
TEST_F(LaunchTest, AsAWaylandProgramResolveIsLeftOneReturnAwayAndNoKeyGoesElsewhere) {
#ifndef TELMON_STAND_IN_QT6_PATH
  GTEST_SKIP() << "no Qt 6 stand-in in this build";
#else
  if (std::getenv("WAYLAND_DISPLAY") == nullptr) GTEST_SKIP() << "no Wayland compositor in this session";
  const Home home("editor", true);
  StandInProcess standIn(TELMON_STAND_IN_QT6_PATH, {"--console-delay", "300", "--decoy-steals-focus"},
                         {{"QT_QPA_PLATFORM", "wayland"}});
  probe.waitForMenuBar(standIn.pid(), kTimeout);
  ASSERT_TRUE(waitUntil(kTimeout, [&] { return !standIn.decoyLogLines().empty(); })) << "the decoy never started";
  const X11Desktop desktop;
  ASSERT_THAT(desktop.findWindows(standIn.pid(), kMainWindow), IsEmpty()) << "the stand-in runs under Xwayland";

  const LaunchOutcome outcome = launch(probe, home);

  ASSERT_TRUE(outcome.status.has_value()) << "the launcher did not end";
  EXPECT_EQ(*outcome.status, 1) << ::testing::PrintToString(standIn.logLines());
  EXPECT_THAT(outcome.alerts, ElementsAre(IsAlert(alertWith(facts::kResolveIsWaylandProgram))));
  EXPECT_EQ(commandLineText(probe, standIn.pid()), home.command());
  EXPECT_THAT(desktop.findWindows(standIn.pid(), kConsole), IsEmpty());
  EXPECT_THAT(submissions(standIn), IsEmpty());
  // The decoy was asked to take the focus once the command was typed.
  EXPECT_THAT(standIn.logLines(), Contains(::testing::StartsWith("decoy: focus")));
  EXPECT_THAT(standIn.decoyLogLines(), Not(Contains(::testing::StartsWith("key: "))));
#endif
}

bool rootHasBusAddress(const X11Desktop& desktop) {
  Display* display = desktop.display();
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "AT_SPI_BUS", False), 0, 1024, False,
                     XA_STRING, &type, &format, &items, &after, &data);
  const bool present = data != nullptr && items > 0;
  if (data != nullptr) XFree(data);
  return present;
}

// A Wayland session whose bus launcher published the bus to no X program:
// the first launch publishes it and says so, a second one before Resolve's
// restart only asks for the restart, and the restarted Resolve is driven.
TEST_F(LaunchTest, UnderWaylandTheBusIsPublishedToXProgramsAndARestartedResolveJoins) {
  if (std::string_view(std::getenv("TELMON_SESSION_X_BUS") ? std::getenv("TELMON_SESSION_X_BUS") : "") != "absent") {
    GTEST_SKIP() << "only in a session without the bus address on the X root window";
  }
  const X11Desktop desktop;
  ASSERT_FALSE(rootHasBusAddress(desktop));
  const Home home("editor", true);
  // Without the address Qt may still join through the session bus, now and
  // then; this Resolve surely does not.
  std::optional<StandInProcess> standIn(std::in_place, standInPath(),
                                        std::vector<std::string>{"--console-open", "--accessibility", "off"});
  ASSERT_TRUE(standIn->waitForLogLine("ready", kTimeout));

  const LaunchOutcome first = launch(probe, home);
  EXPECT_EQ(first.status, 1);
  EXPECT_THAT(first.alerts, ElementsAre(IsAlert(alertWith(facts::kBusPublishedForXPrograms))));
  EXPECT_TRUE(rootHasBusAddress(desktop));
  const LaunchOutcome beforeRestart = launch(probe, home);
  EXPECT_EQ(beforeRestart.status, 1);
  EXPECT_THAT(beforeRestart.alerts, ElementsAre(IsAlert(alertWith(facts::kResolveNotOnBus))));
  EXPECT_THAT(submissions(*standIn), IsEmpty());

  standIn.reset();
  standIn.emplace(standInPath(), std::vector<std::string>{"--console-open"});
  probe.waitForWindow(standIn->pid(), kConsole, kTimeout);
  const LaunchOutcome afterRestart = launch(probe, home);
  EXPECT_EQ(afterRestart.status, 0);
  EXPECT_THAT(afterRestart.alerts, IsEmpty());
  ASSERT_TRUE(standIn->waitForLogLine("ran", kTimeout));
  EXPECT_THAT(submissions(*standIn), ElementsAre("received: " + home.command(), "ran"));
}

// Copies the accessibility bus's address from this session's root window to
// another display's, as the bus launcher would have published it there.
void publishBusAddress(const std::string& onDisplay) {
  struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  struct Free {
    void operator()(unsigned char* data) const { XFree(data); }
  };
  const std::unique_ptr<Display, CloseDisplay> ours(XOpenDisplay(nullptr));
  const std::unique_ptr<Display, CloseDisplay> theirs(XOpenDisplay(onDisplay.c_str()));
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  XGetWindowProperty(ours.get(), DefaultRootWindow(ours.get()), XInternAtom(ours.get(), "AT_SPI_BUS", False), 0,
                     4096, False, XA_STRING, &type, &format, &items, &after, &raw);
  const std::unique_ptr<unsigned char, Free> address(raw);
  ASSERT_NE(address, nullptr) << "this session publishes no bus address";
  XChangeProperty(theirs.get(), DefaultRootWindow(theirs.get()), XInternAtom(theirs.get(), "AT_SPI_BUS", False),
                  XA_STRING, 8, PropModeReplace, address.get(), static_cast<int>(items));
  XSync(theirs.get(), False);
}

// Two desktop sessions of one user, each with a Resolve: a launch drives the
// one on its own display, whichever has the lower pid.
TEST_F(LaunchTest, EachLaunchDrivesTheResolveOnItsOwnDisplay) {
  const testing::XvfbServer otherSession;
  publishBusAddress(otherSession.displayName());
  const Home home("editor", true);
  // The other session's Resolve first: the lower pid.
  StandInProcess other(standInPath(), {"--console-open"}, {{"DISPLAY", otherSession.displayName()}});
  StandInProcess ours(standInPath(), {"--console-open"});
  ASSERT_LT(other.pid(), ours.pid());
  probe.waitForWindow(other.pid(), kConsole, kTimeout);
  probe.waitForWindow(ours.pid(), kConsole, kTimeout);

  ASSERT_EQ(launch(probe, home).status, 0);
  ASSERT_TRUE(ours.waitForLogLine("ran", kTimeout)) << ::testing::PrintToString(ours.logLines());
  EXPECT_THAT(submissions(other), IsEmpty());

  ASSERT_EQ(launch(probe, home, {{"DISPLAY", otherSession.displayName()}}).status, 0);
  ASSERT_TRUE(other.waitForLogLine("ran", kTimeout)) << ::testing::PrintToString(other.logLines());
  EXPECT_THAT(submissions(ours), ElementsAre("received: " + home.command(), "ran"));
  EXPECT_THAT(submissions(other), ElementsAre("received: " + home.command(), "ran"));
}

}  // namespace
}  // namespace telmon::e2e
