// The home directory (HOME, then the password database) and path checks.

#include "platform/linux/session/user_files.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace telmon::platform::linux_desktop {
namespace {

namespace fs = std::filesystem;

// Gives the expected value on whatever machine runs the tests, or "" without an entry. The result
// is copied into a string because getpwuid() may overwrite its record on the next call.
std::string passwordDatabaseHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST(HomeDirectory, IsHomeWhenSetEvenWithCharactersThatNeedEscaping) {
  EXPECT_EQ(homeDirectory("/home/ed \"q\\uote\"", ::getuid()), "/home/ed \"q\\uote\"");
}

TEST(HomeDirectory, FallsBackToThePasswordDatabaseWhenHomeIsUnsetOrEmpty) {
  // With an empty home here, the checks below could not tell a working fallback from an empty
  // answer.
  ASSERT_FALSE(passwordDatabaseHome().empty()) << "the test user has no home in the password database";
  EXPECT_EQ(homeDirectory(nullptr, ::getuid()), passwordDatabaseHome());
  EXPECT_EQ(homeDirectory("", ::getuid()), passwordDatabaseHome());
}

TEST(HomeDirectory, IsEmptyForAUserTheDatabaseDoesNotKnow) {
  // The id fits an unsigned 32-bit uid_t, whose largest value is 4294967295.
  EXPECT_EQ(homeDirectory(nullptr, static_cast<uid_t>(4'000'000'000U)), "");
}

TEST(PathExists, AFileAFolderAndALinkToOneExistADanglingLinkDoesNot) {
  const fs::path folder = fs::temp_directory_path() / ("telmon-files-" + std::to_string(::getpid()));
  // create_symlink() throws if the link already exists, so leftovers go first.
  fs::remove_all(folder);
  fs::create_directories(folder / "Utility");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // checks.
  std::ofstream(folder / "Utility" / "Telmon Captions.lua") << "-- script\n";
  fs::create_symlink(folder / "Utility" / "Telmon Captions.lua", folder / "link.lua");
  fs::create_symlink(folder / "missing.lua", folder / "dangling.lua");

  EXPECT_TRUE(pathExists((folder / "Utility" / "Telmon Captions.lua").string()));
  EXPECT_TRUE(pathExists((folder / "Utility").string()));
  EXPECT_TRUE(pathExists((folder / "link.lua").string()));
  EXPECT_FALSE(pathExists((folder / "dangling.lua").string()));
  EXPECT_FALSE(pathExists((folder / "missing.lua").string()));
  EXPECT_FALSE(pathExists(""));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace telmon::platform::linux_desktop
