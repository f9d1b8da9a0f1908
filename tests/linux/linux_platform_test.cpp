// The Linux desktop as the launcher sees it, where no accessibility bus is
// needed: no bus at all, the running processes, bringing Resolve forward and
// the Return key (against a private Xvfb).

// GoogleTest first: Xlib's macros (None, Bool, Status...) would break its headers.
#include <gtest/gtest.h>

#include "platform/linux/linux_platform.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/handle.hpp"
#include "platform/linux/linux_facts.hpp"
#include "platform/linux/atspi/result_codes.hpp"
#include "fake_sway.hpp"
#include "scoped_variable.hpp"
#include "platform/linux/session/sway_ipc.hpp"
#include "x_test_server.hpp"

#include <X11/Xatom.h>

namespace telmon::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Shows nothing: in these tests a failed launch is seen as a DesktopFailure thrown to the test,
// and the platform still needs a presenter to own.
class SilentAlert final : public AlertPresenter {
 public:
  void prepareProcess() override {}
  void comeToFront() override {}
  void showAlert(std::string_view, std::string_view, std::string_view) override {}
};

// A /proc of the test's own.
class FakeProcFolder {
 public:
  // The process id in the name keeps test processes running side by side apart, and clearing the
  // folder first removes entries a former process with the same id may have left. The folder
  // itself comes into being only with the first entry.
  FakeProcFolder() : root_(fs::temp_directory_path() / ("telmon-platform-proc-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
  }
  FakeProcFolder(const FakeProcFolder&) = delete;
  FakeProcFolder& operator=(const FakeProcFolder&) = delete;
  ~FakeProcFolder() { fs::remove_all(root_); }
  // As in the real /proc, "exe" is a symbolic link; its target need not exist, since only the
  // link's text is needed. Adding the same pid twice throws, because the link is already there.
  void add(pid_t pid, const std::string& executable) {
    fs::create_directories(root_ / std::to_string(pid));
    fs::create_symlink(executable, root_ / std::to_string(pid) / "exe");
  }
  // The environment the process was started with: NAME=value entries.
  void setEnvironment(pid_t pid, const std::vector<std::string>& entries) {
    // Creating the folder again is harmless, so this and add can be called in either order for a
    // pid. Each entry ends in a NUL byte, the last included, as the kernel writes them; an empty
    // list leaves an empty file.
    fs::create_directories(root_ / std::to_string(pid));
    std::ofstream environ(root_ / std::to_string(pid) / "environ", std::ios::binary);
    for (const std::string& entry : entries) environ << entry << '\0';
  }
  [[nodiscard]] const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// No display: nothing to drive and nowhere to show an alert; the shell's
// alert then writes the sentence to standard error.
TEST(LinuxPlatformWithoutDisplay, EndsTheLaunchWithTheNoDisplaySentence) {
  // A name that no X server answers to, set before the platform is built. A missing display ends
  // the launch by exception, whereas a missing accessibility bus only makes isProcessTrusted
  // answer false.
  const ScopedVariable display("DISPLAY", ":telmon-no-such-display");
  LinuxPlatform platform(std::make_unique<SilentAlert>());
  try {
    static_cast<void>(platform.isProcessTrusted());
    ADD_FAILURE() << "trusted without a display";
  } catch (const DesktopFailure& failure) {
    EXPECT_EQ(failure.what(), std::string(kNoDisplay));
  }
  EXPECT_EQ(platform.busCalls(), 0);
  EXPECT_EQ(platform.liveObjects(), 0);
}

// The processes are added as 300 then 20 and expected as 20 then 300, so the result does not hang
// on the order of creation. The identifier is the last part of the executable's path.
TEST(LinuxPlatformProcesses, ListsRecordsWithExecutableNamesAndBringForwardRecords) {
  FakeProcFolder proc;
  proc.add(300, "/opt/resolve/bin/resolve");
  proc.add(20, "/usr/bin/bash");
  LinuxPlatform platform(std::make_unique<SilentAlert>(), {.procRoot = proc.root()});
  {
    // Owned releases the list and the URL at the end of this block, which must come before the
    // count of live objects is compared with zero.
    const auto records = Owned<RunningAppList>::adopt(platform, platform.runningApplications());
    ASSERT_EQ(platform.listCount(records.get()), 2U);
    // Items are held as raw references and are not released here: they are borrowed from the list,
    // so they must not be used after records is gone.
    const RawRef bash = platform.listItem(records.get(), 0);
    const RawRef resolve = platform.listItem(records.get(), 1);
    EXPECT_EQ(platform.bundleIdentifier(bash), "bash");
    EXPECT_EQ(platform.bundleIdentifier(resolve), "resolve");
    EXPECT_EQ(platform.processIdentifier(resolve), 300);
    const auto url = Owned<BundleUrl>::adopt(platform, platform.bundleUrl(resolve));
    ASSERT_TRUE(url);
    EXPECT_EQ(platform.kindOf(url.get()), ValueKind::Other);
    // Not a record: nothing to read.
    EXPECT_EQ(platform.bundleIdentifier(url.get()), std::nullopt);
    EXPECT_EQ(platform.bundleUrl(url.get()), nullptr);
  }
  EXPECT_EQ(platform.liveObjects(), 0);
}

class LinuxPlatformOnX : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not the order written here: the server has
  // to be running before its name can go into DISPLAY, and both must be there before the client
  // and the platform. Destruction runs backwards, so the platform goes first and the server last.
  LinuxPlatformOnX()
      : display_("DISPLAY", server_.displayName().c_str()),
        client_(server_.displayName()),
        platform_(std::make_unique<SilentAlert>(), {.procRoot = proc_.root()}) {}

  testing::XvfbServer server_;
  ScopedVariable display_;
  testing::WindowClient client_;
  FakeProcFolder proc_;
  LinuxPlatform platform_;
};

// Without a bus the question of trust has a plain answer, false, but asking for an application
// element throws the bus sentence. Attempts that never reached a bus are not counted as bus calls.
TEST_F(LinuxPlatformOnX, WithoutABusIsNotTrustedAndFindsNoApplication) {
  // Where libatspi looks for the bus when the display names none: a socket that does not exist.
  const ScopedVariable bus("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/telmon-test-bus");
  EXPECT_FALSE(platform_.isProcessTrusted());
  EXPECT_FALSE(platform_.isProcessTrusted()) << "a second look must not reach a half-made connection";
  try {
    static_cast<void>(platform_.createApplicationElement(::getpid()));
    ADD_FAILURE() << "an application element without a bus";
  } catch (const DesktopFailure& failure) {
    EXPECT_EQ(failure.what(), std::string(kBusUnavailable));
  }
  EXPECT_EQ(platform_.busCalls(), 0);
  EXPECT_EQ(platform_.liveObjects(), 0);
}

// Resolve has two windows and the larger, titled "DaVinci Resolve", must get the focus. The other
// process's window is just as large and holds the focus at the start, so neither size alone nor
// the starting state can make the test pass. No window manager is announced here, and the result
// is read straight from the X input focus.
TEST_F(LinuxPlatformOnX, OpeningResolvesBundleActivatesItsMainWindowAndStartsNothing) {
  const pid_t resolve = 4242;
  proc_.add(resolve, "/opt/resolve/bin/resolve");
  client_.makeWindow(resolve, "Console", true, 300, 200);
  const Window main = client_.makeWindow(resolve, "DaVinci Resolve", true, 600, 400);
  client_.focus(client_.makeWindow(5151, "Other", true, 600, 400));
  {
    const auto records = Owned<RunningAppList>::adopt(platform_, platform_.runningApplications());
    ASSERT_EQ(platform_.listCount(records.get()), 1U);
    const auto url = Owned<BundleUrl>::adopt(platform_, platform_.bundleUrl(platform_.listItem(records.get(), 0)));
    platform_.openUrl(url.get());
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(client_.get(), &focus, &revert);
  EXPECT_EQ(focus, main);
  EXPECT_EQ(platform_.liveObjects(), 0);
}

// Bringing Resolve forward under a window manager (the test client) that
// never activates a window by itself: what is asked of whom, and whether the
// launch goes on.
enum class Activator { Nobody, AlreadyActive, Sway };

// One desktop and what it must lead to. The first three fields set the scene; askedOverX and
// refused are checked separately, since a manager may be asked and still activate nothing.
struct BringForwardCase {
  const char* name;
  std::optional<std::string> swayReply;  // nothing: no sway socket
  Activator activator;
  bool askedOverX;  // the manager received _NET_ACTIVE_WINDOW
  bool refused;     // the launch ends with the refusal sentence
};

// Takes the X server, client and process folder from the fixture, but each case builds its own
// platform, because the sway socket and the wait are given as options at construction.
class BringForwardTest : public LinuxPlatformOnX, public ::testing::WithParamInterface<BringForwardCase> {};

TEST_P(BringForwardTest, AsksTheDesktopThatCanAndEndsTheLaunchWhenNothingBecameActive) {
  const BringForwardCase& c = GetParam();
  const pid_t resolve = 4242;
  proc_.add(resolve, "/opt/resolve/bin/resolve");
  const Window main = client_.makeWindow(resolve, "DaVinci Resolve", true, 600, 400);
  // A window manager announces itself by a window whose id stands in _NET_SUPPORTING_WM_CHECK both
  // on the root and on that window itself. Both are set, as the window manager convention asks, so
  // that a stale id on the root alone is not taken for a living manager.
  const Window check = client_.makeWindow(0, "manager", false);
  client_.setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
  client_.setWindowProperty(client_.root(), "_NET_SUPPORTING_WM_CHECK", check);
  if (c.activator == Activator::AlreadyActive) client_.setWindowProperty(client_.root(), "_NET_ACTIVE_WINDOW", main);
  // Selecting SubstructureRedirect on the root makes the test client the window manager in the
  // server's eyes: requests sent to the root with that mask arrive here, and the client can record
  // them without acting on them.
  XSelectInput(client_.get(), client_.root(), SubstructureRedirectMask);
  // Waits until the server has handled everything above, so the platform's own connection finds
  // the scene complete.
  XSync(client_.get(), False);
  // sway makes the window active itself, as it says it did.
  const std::string displayName = server_.displayName();
  std::optional<testing::FakeSway> sway;
  if (c.swayReply) {
    // Runs on the fake sway's thread. What it captures by reference is declared before sway, whose
    // destructor joins that thread, so the references stay valid for as long as it can run.
    sway.emplace(*c.swayReply, [&](const std::string&) {
      if (c.activator != Activator::Sway) return;
      // A connection of its own, so that this thread does not share the test client's. Closing it
      // pushes the property change out to the server before the reply is sent, so a success reply
      // is already true when the platform reads it.
      Display* own = XOpenDisplay(displayName.c_str());
      if (own == nullptr) return;
      XChangeProperty(own, DefaultRootWindow(own), XInternAtom(own, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&main), 1);
      XCloseDisplay(own);
    });
  }
  // A short wait for the window to become active: the cases where nothing ever activates it have
  // to sit it out in full.
  LinuxPlatformOptions options{.procRoot = proc_.root(), .activationWait = 300ms};
  if (sway) options.swaySocket = sway->socket();
  LinuxPlatform platform(std::make_unique<SilentAlert>(), options);

  // Stays empty when openUrl returns. Catching outside the owners' block means that the list and
  // the URL are released on the failing path too, which the last check confirms.
  std::optional<std::string> failure;
  try {
    const auto records = Owned<RunningAppList>::adopt(platform, platform.runningApplications());
    const auto url = Owned<BundleUrl>::adopt(platform, platform.bundleUrl(platform.listItem(records.get(), 0)));
    platform.openUrl(url.get());
  } catch (const DesktopFailure& refused) {
    failure = refused.what();
  }

  EXPECT_EQ(failure, c.refused ? std::optional(std::string(kActivationRefused)) : std::nullopt);
  // The message is looked up by the window it names, the main window, though a manager gets it
  // through the root.
  EXPECT_EQ(client_.received(main, ClientMessage), c.askedOverX);
  if (sway) {
    // Waits for the fake's thread, then compares the whole message, header included, with the
    // focus command for exactly this window.
    EXPECT_EQ(sway->received(),
              c.activator == Activator::AlreadyActive ? "" : swayMessage(kSwayRunCommand, swayFocusCommand(main)));
  }
  EXPECT_EQ(platform.liveObjects(), 0);
}

// A success from sway is taken as the answer, so the manager is not asked, yet the launch still
// ends in refusal if the window does not become active within the wait. An error or an unreadable
// reply falls back to the manager. "i3-ipc garbage" is 14 bytes, a full header with the right
// magic; on a little-endian machine " gar" reads as a length of 1918986016, and no payload
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BringForwardTest,
    ::testing::Values(
        BringForwardCase{"ManagerOnlyMarksTheWindow", std::nullopt, Activator::Nobody, true, true},
        BringForwardCase{"AlreadyActiveIsNotAskedFor", std::nullopt, Activator::AlreadyActive, false, false},
        BringForwardCase{"SwayFocusesIt", testing::swayReply(R"([{"success":true}])"), Activator::Sway, false,
                         false},
        BringForwardCase{"SwaySaysItFocusedButDidNot", testing::swayReply(R"([{"success":true}])"),
                         Activator::Nobody, false, true},
        BringForwardCase{"SwayRefusesThenTheManagerIsAsked",
                         testing::swayReply(R"([{"success":false,"error":"No matching node."}])"),
                         Activator::Nobody, true, true},
        BringForwardCase{"SwayAnswersGarbageThenTheManagerIsAsked", std::string("i3-ipc garbage"),
                         Activator::Nobody, true, true}),
    [](const auto& road) { return std::string(road.param.name); });

// Of the two key codes tried, 36 gives an event and 37 gives null. Posting then has two distinct
// failures: kFailure when the focus belongs to another process, and kIllegalArgument for a null
// event. The decoy holds the focus, so a key typed blindly would land there, and the check at the
// end shows that none did.
TEST_F(LinuxPlatformOnX, ReturnIsTheOnlyKeyAndIsRefusedWhenResolveHoldsNoFocus) {
  const pid_t resolve = 4242;
  client_.makeWindow(resolve, "Console", true);
  const Window decoy = client_.makeWindow(5151, "Decoy", true);
  client_.focus(decoy);
  EXPECT_EQ(platform_.createKeyboardEvent(37, true), nullptr);
  {
    const auto down = Owned<KeyEvent>::adopt(platform_, platform_.createKeyboardEvent(36, true));
    ASSERT_TRUE(down);
    // The launcher focused nothing, and the focus is another process's.
    EXPECT_EQ(platform_.postToProcess(resolve, down.get()), kFailure);
    EXPECT_EQ(platform_.lastKeyRoute(), KeyRoute::Refused);
    EXPECT_EQ(platform_.postToProcess(resolve, nullptr), kIllegalArgument);
  }
  EXPECT_FALSE(client_.received(decoy, KeyPress));
  EXPECT_EQ(platform_.liveObjects(), 0);
}

// The X server going away between Return's press and its release: the press
// it took has reached Resolve (whose Console runs the command on it), so the
// release is done and the launch goes on; a press the server never took
// ends the launch with the sentence that the display was lost.
TEST(LinuxPlatformServerGone, AReturnPressedBeforeTheServerWentIsDoneAndOneAfterEndsTheLaunch) {
  for (const bool pressedFirst : {true, false}) {
    SCOPED_TRACE(pressedFirst ? "pressed before the server went" : "pressed after");
    std::optional<testing::XvfbServer> server(std::in_place);
    const ScopedVariable display("DISPLAY", server->displayName().c_str());
    std::optional<testing::WindowClient> client(std::in_place, server->displayName());
    FakeProcFolder proc;
    LinuxPlatform platform(std::make_unique<SilentAlert>(), {.procRoot = proc.root()});
    const pid_t resolve = 4242;
    client->focus(client->makeWindow(resolve, "Console", true));
    std::optional<std::string> failure;
    {
      const auto down = Owned<KeyEvent>::adopt(platform, platform.createKeyboardEvent(36, true));
      const auto up = Owned<KeyEvent>::adopt(platform, platform.createKeyboardEvent(36, false));
      ASSERT_TRUE(down && up);
      try {
        if (pressedFirst) {
          EXPECT_EQ(platform.postToProcess(resolve, down.get()), kSuccess);
          EXPECT_EQ(platform.lastKeyRoute(), KeyRoute::TypedIntoFocus);
        }
        client.reset();
        server.reset();
        if (!pressedFirst) static_cast<void>(platform.postToProcess(resolve, down.get()));
        EXPECT_EQ(platform.postToProcess(resolve, up.get()), kSuccess);
      } catch (const DesktopFailure& ended) {
        failure = ended.what();
      }
    }
    EXPECT_EQ(failure, pressedFirst ? std::nullopt : std::optional(std::string(kDisplayLost)));
    EXPECT_EQ(platform.liveObjects(), 0);
  }
}

// Return refused (the launcher focused nothing in X and the focus is another
// process's): a Resolve with no X window that was started for Wayland is told
// apart from one that holds no focus, and no key goes anywhere either way.
struct RefusedReturnCase {
  // The environment is what the process was started with, written to its "environ" entry;
  // waylandSentence tells whether posting throws or just returns kFailure.
  const char* name;
  bool resolveHasXWindow;
  std::vector<std::string> environment;
  bool waylandSentence;
};

class RefusedReturnTest : public LinuxPlatformOnX, public ::testing::WithParamInterface<RefusedReturnCase> {};

// Both outcomes share the same scene, with the focus on a decoy of another process. The key is
// refused either way, so the route, the decoy's untouched queue and the object count are checked
// alike for all cases; only the way the refusal is reported differs.
TEST_P(RefusedReturnTest, EndsWithTheWaylandSentenceOnlyForAWaylandProgram) {
  const RefusedReturnCase& c = GetParam();
  const pid_t resolve = 4242;
  proc_.add(resolve, "/opt/resolve/bin/resolve");
  proc_.setEnvironment(resolve, c.environment);
  if (c.resolveHasXWindow) client_.makeWindow(resolve, "Console", true);
  const Window decoy = client_.makeWindow(5151, "Decoy", true);
  client_.focus(decoy);
  std::optional<std::string> failure;
  {
    const auto down = Owned<KeyEvent>::adopt(platform_, platform_.createKeyboardEvent(36, true));
    ASSERT_TRUE(down);
    try {
      // Checked only when the call returns. In the Wayland cases it throws instead, and the
      // sentence caught below is compared after the event has been released.
      EXPECT_EQ(platform_.postToProcess(resolve, down.get()), kFailure);
    } catch (const DesktopFailure& ended) {
      failure = ended.what();
    }
  }
  EXPECT_EQ(failure, c.waylandSentence ? std::optional(std::string(kResolveIsWaylandProgram)) : std::nullopt);
  EXPECT_EQ(platform_.lastKeyRoute(), KeyRoute::Refused);
  EXPECT_FALSE(client_.received(decoy, KeyPress));
  EXPECT_EQ(platform_.liveObjects(), 0);
}

// An X window settles the matter whatever the environment says. Without one, QT_QPA_PLATFORM
// outweighs WAYLAND_DISPLAY: "wayland" is enough by itself, and "xcb" rules Wayland out even with
// WAYLAND_DISPLAY set. Where neither variable is present, the refusal stays an ordinary failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReturnTest,
    ::testing::Values(
        RefusedReturnCase{"WaylandSessionNoXWindow", false, {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, true},
        RefusedReturnCase{"WaylandAskedForNoXWindow", false, {"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"}, true},
        // An X window: Resolve is on X (Qt 5, or Xwayland), and only holds no focus.
        RefusedReturnCase{"WaylandSessionButAnXWindow", true, {"WAYLAND_DISPLAY=wayland-0"}, false},
        RefusedReturnCase{"XcbAskedForNoXWindow", false, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"}, false},
        RefusedReturnCase{"X11SessionNoXWindow", false, {"DISPLAY=:0", "XDG_SESSION_TYPE=x11"}, false},
        RefusedReturnCase{"NothingInTheEnvironment", false, {}, false}),
    [](const auto& road) { return std::string(road.param.name); });

}  // namespace
}  // namespace telmon::platform::linux_desktop
