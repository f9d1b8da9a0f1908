/*
 * Neither function keeps state: one settles a home directory from the caller's value or the
 * password database, the other stats a path.
 */
#include "platform/linux/session/user_files.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace telmon::platform::linux_desktop {

namespace {
constexpr std::size_t kFallbackBufferSize = 16384;
}  // namespace

std::string homeDirectory(const char* homeVariable, uid_t user) {
  if (homeVariable != nullptr && *homeVariable != '\0') return homeVariable;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : kFallbackBufferSize);
  passwd entry{};
  passwd* found = nullptr;
  int result = 0;
  // ERANGE means the record did not fit: a buffer of 1024 bytes becomes 2048 and the lookup
  // repeats.
  while ((result = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  // An unknown user gives result 0 with found null, so both are tested.
  if (result != 0 || found == nullptr || found->pw_dir == nullptr) return {};
  return found->pw_dir;
}

bool pathExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace telmon::platform::linux_desktop
