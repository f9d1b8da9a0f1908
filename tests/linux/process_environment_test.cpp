// Another process's environment block and X display names: outside input,
// fed here well and badly formed.

#include "platform/linux/session/process_environment.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/linux/session/display_name.hpp"

namespace telmon::platform::linux_desktop {
namespace {

using namespace std::string_view_literals;

struct ValueCase {
  std::string_view block;
  std::string_view name;
  std::optional<std::string> value;
};

TEST(EnvironmentValue, FindsTheFirstEntryOfExactlyThatName) {
  const ValueCase cases[] = {
      {"HOME=/home/ed\0DISPLAY=:1\0"sv, "DISPLAY", ":1"},
      {"DISPLAY=:1\0DISPLAY=:2\0"sv, "DISPLAY", ":1"},         // the first, as getenv
      {"DISPLAYX=:3\0XDISPLAY=:4\0"sv, "DISPLAY", std::nullopt},  // a longer name, a suffix
      {"DISPLAY=:1"sv, "DISPLAY", ":1"},                        // cut short: no final NUL
      {"DISPLAY=\0"sv, "DISPLAY", ""},
      {"A=b=c\0"sv, "A", "b=c"},
      {"DISPLAY\0=:1\0:1\0"sv, "DISPLAY", std::nullopt},        // entries without '='
      {"\0\0\0DISPLAY=:5\0\0"sv, "DISPLAY", ":5"},              // empty entries
      {""sv, "DISPLAY", std::nullopt},
      {"=:1\0"sv, "", std::nullopt},                            // no name asked
      {"\xff\xfe=\x80\0DISPLAY=\xc3\0"sv, "DISPLAY", "\xc3"},  // bytes that are no text
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(environmentValue(c.block, c.name), c.value) << testing::PrintToString(std::string(c.block));
  }
}

TEST(EnvironmentValue, IsReadFromTheProcessesEnvironFile) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("telmon-environ-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "42");
  std::ofstream(root / "42" / "environ", std::ios::binary) << "LANG=C"sv << '\0' << "DISPLAY=:7"sv << '\0';
  EXPECT_EQ(processEnvironmentValue(root, 42, "DISPLAY"), ":7");
  EXPECT_EQ(processEnvironmentValue(root, 42, "WAYLAND_DISPLAY"), std::nullopt);
  EXPECT_EQ(processEnvironmentValue(root, 43, "DISPLAY"), std::nullopt);  // no such process
  fs::remove_all(root);
}

// An environment is read whole up to its bound of 1 MiB, whatever its size:
// an entry after many others is found, one past the bound is not.
TEST(EnvironmentValue, IsReadWholeUpToItsBound) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("telmon-big-environ-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::string filler = "FILLER=" + std::string(100, 'x');
  struct Case {
    std::size_t entriesBefore;  // of 108 bytes each, with their ends
    std::optional<std::string> display;
  };
  for (const Case& c : {Case{0, ":7"}, Case{400, ":7"}, Case{9000, ":7"}, Case{9800, std::nullopt}}) {
    fs::create_directories(root / "42");
    {
      std::ofstream environ(root / "42" / "environ", std::ios::binary);
      for (std::size_t entry = 0; entry < c.entriesBefore; ++entry) environ << filler << '\0';
      environ << "DISPLAY=:7"sv << '\0';
    }
    EXPECT_EQ(processEnvironmentValue(root, 42, "DISPLAY"), c.display) << c.entriesBefore << " entries before";
  }
  fs::remove_all(root);
}

struct DisplayCase {
  std::string_view first;
  std::string_view second;
  bool same;
};

TEST(SameDisplay, ComparesTheDisplayNotTheSpellingOrTheScreen) {
  const DisplayCase cases[] = {
      {":0", ":0", true},
      {":0", ":0.0", true},
      {":0.1", ":0.0", true},
      {"unix:0", ":0", true},
      {":1", ":0", false},
      {":10", ":1", false},
      {"host:0", ":0", false},
      {"localhost:10.0", "localhost:10", true},
      {"[::1]:0", "[::1]:0.0", true},
      {"", "", false},
      {":", ":", false},
      {"0", "0", false},
      {":x", ":x", false},
      {":0.", ":0.", false},
      {":0.0.0", ":0.0.0", false},
      {":-1", ":-1", false},
      {":+1", ":+1", false},
      {":99999999999999999999", ":99999999999999999999", false},
  };
  for (const DisplayCase& c : cases) {
    EXPECT_EQ(sameDisplay(c.first, c.second), c.same) << c.first << " / " << c.second;
    EXPECT_EQ(sameDisplay(c.second, c.first), c.same) << c.second << " / " << c.first;
  }
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
