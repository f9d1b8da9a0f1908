// The command typed into Resolve's Console is Lua 5.1 source. Each case runs
// it through a real Lua 5.1 (LuaJIT) with `dofile` replaced by a recorder:
// it must compile and call `dofile` once with exactly the script's path.

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>

#include "platform/macos/macos_facts.hpp"
#include "platform/windows/windows_facts.hpp"
#include "automation/command_text.hpp"
#include "support/resolve_desktop.hpp"

namespace telmon::testing {
namespace {

using testing::PrintTo;  // table cases print as their names

struct LuaRun {
  std::string error;
  std::vector<std::string> dofileArguments;
};

int recordDofile(lua_State* lua) {
  auto* arguments = static_cast<std::vector<std::string>*>(lua_touserdata(lua, lua_upvalueindex(1)));
  std::size_t length = 0;
  const char* argument = luaL_checklstring(lua, 1, &length);
  arguments->emplace_back(argument, length);
  return 0;
}

LuaRun runAsConsoleWould(const std::string& command) {
  LuaRun run;
  const std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), &lua_close);
  lua_pushlightuserdata(lua.get(), &run.dofileArguments);
  lua_pushcclosure(lua.get(), recordDofile, 1);
  lua_setglobal(lua.get(), "dofile");
  if (luaL_loadbuffer(lua.get(), command.data(), command.size(), "=console") != 0 ||
      lua_pcall(lua.get(), 0, 0, 0) != 0) {
    run.error = lua_tostring(lua.get(), -1);
  }
  return run;
}

struct HomeCase {
  const char* name;
  std::string home;
};

class CommandTextTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(CommandTextTest, LuaRunsTheScriptAtExactlyItsPath) {
  const std::string path = automation::scriptPath(GetParam().home, platform::macos::kScriptRelativePath);
  const LuaRun run = runAsConsoleWould(automation::commandText(path));
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(run.dofileArguments.size(), 1U);
  EXPECT_EQ(run.dofileArguments[0], path);
}

INSTANTIATE_TEST_SUITE_P(
    Homes, CommandTextTest,
    ::testing::Values(HomeCase{"Plain", "/Users/editor"},
                      HomeCase{"SpacesAndUnicode", "/Users/Zoë Ångström 编辑 \u00B7 \U0001F3AC"},
                      HomeCase{"QuoteThenBackslash", "/Users/a\"b\\c"},
                      HomeCase{"SeveralOfEach", "/Users/\"\"\\\\x\\\"y\"\\"},
                      HomeCase{"EndingInBackslash", "/Users/editor\\"},
                      HomeCase{"LuaLookalikes", "/Users/e\")os.exit(1)--[[ ]] \\n \\0 \\'"},
                      HomeCase{"Tab", "/Users/a\tb"},
                      HomeCase{"Root", "/"}),
    CaseName());

TEST(CommandText, FramingAndEscapesAreExact) {
  EXPECT_EQ(automation::commandText("/Users/editor/x.lua"), "dofile(\"/Users/editor/x.lua\")");
  // The quote gets one backslash before it; the backslash after it is doubled.
  EXPECT_EQ(automation::commandText("/U/a\"b\\c"), "dofile(\"/U/a\\\"b\\\\c\")");
  EXPECT_EQ(automation::commandText("\\\""), "dofile(\"\\\\\\\"\")");
}

TEST(ScriptPath, OneSeparatorBetweenHomeAndTheRelativePath) {
  EXPECT_EQ(automation::scriptPath(kHome, platform::macos::kScriptRelativePath), kScript);
  EXPECT_EQ(automation::scriptPath("/Users/editor/", platform::macos::kScriptRelativePath), kScript);
  EXPECT_EQ(automation::scriptPath("/", platform::macos::kScriptRelativePath),
            "/Library/Application Support/Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility/Telmon Captions.lua");
}

// Windows: the roaming application data folder joined to Resolve's scripts
// folder by backslashes, every one of which the command doubles; Lua must
// give dofile the path with single backslashes again.
struct WindowsHomeCase {
  const char* name;
  std::string roamingFolder;
};

class WindowsCommandTextTest : public ::testing::TestWithParam<WindowsHomeCase> {};

TEST_P(WindowsCommandTextTest, LuaRunsTheScriptAtExactlyItsWindowsPath) {
  const std::string path = automation::scriptPath(GetParam().roamingFolder, platform::windows_desktop::kScriptRelativePath,
                                                  platform::windows_desktop::kFacts.pathSeparator);
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
  const LuaRun run = runAsConsoleWould(automation::commandText(path));
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(run.dofileArguments.size(), 1U);
  EXPECT_EQ(run.dofileArguments[0], path);
}

INSTANTIATE_TEST_SUITE_P(
    WindowsHomes, WindowsCommandTextTest,
    ::testing::Values(WindowsHomeCase{"Plain", "C:\\Users\\editor\\AppData\\Roaming"},
                      WindowsHomeCase{"EndingInBackslash", "C:\\Users\\editor\\AppData\\Roaming\\"},
                      WindowsHomeCase{"DriveRoot", "C:\\"},
                      WindowsHomeCase{"SpacesAndUnicode", "D:\\Users\\Zoë Ångström 编辑 \u00B7 \U0001F3AC\\AppData\\Roaming"},
                      WindowsHomeCase{"UncShare", "\\\\server\\profiles$\\editor\\AppData\\Roaming"},
                      WindowsHomeCase{"BackslashBeforeLuaEscapes", "C:\\Users\\n\\t\\0\\x41\\\"q"},
                      WindowsHomeCase{"LuaLookalikes", "C:\\Users\\e\")os.exit(1)--[[ ]]"}),
    CaseName());

TEST(ScriptPath, WindowsJoinsByOneBackslash) {
  using platform::windows_desktop::kScriptRelativePath;
  const std::string expected =
      "C:\\Users\\editor\\AppData\\Roaming\\Blackmagic Design\\DaVinci Resolve\\Support\\Fusion\\Scripts\\"
      "Utility\\Telmon Captions.lua";
  EXPECT_EQ(automation::scriptPath("C:\\Users\\editor\\AppData\\Roaming", kScriptRelativePath, '\\'), expected);
  EXPECT_EQ(automation::scriptPath("C:\\Users\\editor\\AppData\\Roaming\\", kScriptRelativePath, '\\'), expected);
  // The command: every backslash doubled, nothing else changed.
  EXPECT_EQ(automation::commandText("C:\\a b\\c.lua"), "dofile(\"C:\\\\a b\\\\c.lua\")");
  // macOS's separator stays the default, and a backslash is no separator there.
  EXPECT_EQ(automation::scriptPath("/Users/editor\\", "x.lua"), "/Users/editor\\/x.lua");
}

}  // namespace
}  // namespace telmon::testing
