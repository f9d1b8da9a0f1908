// Which Qt programs were started to draw on Wayland: the backend Qt 6 tries
// first for an environment, and that environment read from /proc.

#include "platform/linux/session/wayland_program.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace telmon::platform::linux_desktop {
namespace {

using namespace std::string_view_literals;

struct BackendCase {
  const char* name;
  // Filled by position in the rows below: QT_QPA_PLATFORM, WAYLAND_DISPLAY, then XDG_SESSION_TYPE.
  QtPlatformEnvironment environment;
  bool wayland;
};

TEST(QtTriesWaylandFirst, FollowsQtsChoiceOfItsBackend) {
  // A non-empty QT_QPA_PLATFORM decides alone, and only by its first entry: "wayland:foo=1;xcb" is
  // cut at the semicolon, then at the colon, which leaves "wayland". Otherwise a set
  // WAYLAND_DISPLAY or the session type "wayland" is enough. ";wayland" is not empty as a whole,
  // so its empty first entry counts and the answer is false.
  const BackendCase cases[] = {
      {"a Wayland session", {std::nullopt, "wayland-0", std::nullopt}, true},
      {"WAYLAND_DISPLAY set but empty: Qt asks only whether it is set", {std::nullopt, "", std::nullopt}, true},
      {"only the session type", {std::nullopt, std::nullopt, "wayland"}, true},
      {"an X11 session", {std::nullopt, std::nullopt, "x11"}, false},
      {"nothing set", {}, false},
      {"asked for", {"wayland", std::nullopt, std::nullopt}, true},
      {"a variant of the backend", {"wayland-egl", std::nullopt, std::nullopt}, true},
      {"wayland first of a list", {"wayland;xcb", std::nullopt, std::nullopt}, true},
      {"wayland with arguments", {"wayland:foo=1;xcb", std::nullopt, std::nullopt}, true},
      {"Xwayland asked for in a Wayland session", {"xcb", "wayland-0", "wayland"}, false},
      {"xcb first of a list", {"xcb;wayland", "wayland-0", std::nullopt}, false},
      {"another backend", {"offscreen", "wayland-0", std::nullopt}, false},
      {"a name that only begins alike", {"waylandish", "wayland-0", std::nullopt}, false},
      {"an empty QT_QPA_PLATFORM counts as unset", {"", "wayland-0", std::nullopt}, true},
      {"an empty first entry", {";wayland", std::nullopt, std::nullopt}, false},
  };
  for (const BackendCase& c : cases) {
    EXPECT_EQ(qtTriesWaylandFirst(c.environment), c.wayland) << c.name;
  }
}

TEST(QtPlatformEnvironmentOf, ReadsTheThreeVariablesFromTheProcessesEnvironFile) {
  namespace fs = std::filesystem;
  // This folder takes the place of /proc, with one subfolder named after the process id.
  const fs::path root = fs::temp_directory_path() / ("telmon-wayland-environ-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "42");
  // Entries are separated by NUL bytes as in /proc. They stand in another order than the struct's
  // fields, and the last has no NUL after it, so the reader must go by name and accept an
  // unterminated end.
  std::ofstream(root / "42" / "environ", std::ios::binary)
      << "QT_QPA_PLATFORM=wayland;xcb"sv << '\0' << "XDG_SESSION_TYPE=wayland"sv << '\0' << "WAYLAND_DISPLAY=w-1"sv;
  const QtPlatformEnvironment read = qtPlatformEnvironmentOf(root, 42);
  EXPECT_EQ(read.qpaPlatform, "wayland;xcb");
  EXPECT_EQ(read.waylandDisplay, "w-1");
  EXPECT_EQ(read.sessionType, "wayland");
  const QtPlatformEnvironment gone = qtPlatformEnvironmentOf(root, 43);  // no such process
  // This asks whether the variables are set, not whether they hold text: one read as an empty
  // string would fail here too.
  EXPECT_FALSE(gone.qpaPlatform || gone.waylandDisplay || gone.sessionType);
  EXPECT_FALSE(qtTriesWaylandFirst(gone));
  fs::remove_all(root);
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
