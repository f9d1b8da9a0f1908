#include "platform/linux/alert/private_library.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace telmon::platform::linux_desktop {

namespace {

// Where an installation puts the private libraries, relative to the
// executable's folder, separated by ':' (e.g.
// "../lib/x86_64-linux-gnu/telmon-captions:../lib64/telmon-captions", as a
// .deb and an .rpm place them): relative, so that an installed tree still
// works wherever it is moved.
#ifdef TELMON_INSTALLED_PRIVATE_DIRS
constexpr std::string_view kInstalledPrivateDirs = TELMON_INSTALLED_PRIVATE_DIRS;
#else
constexpr std::string_view kInstalledPrivateDirs;
#endif

constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

std::string loaderError() {
  const char* reason = ::dlerror();
  return reason != nullptr ? reason : "unknown reason";
}

}  // namespace

PrivateLibraryLoad loadPrivateLibrary(const char* fileName) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {std::nullopt, "cannot read /proc/self/exe: " + error.message()};
  const std::filesystem::path folder = executable.parent_path();
  std::vector<std::filesystem::path> places{folder / fileName};
  for (std::string_view rest = kInstalledPrivateDirs; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    places.push_back(folder / rest.substr(0, colon) / fileName);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  // The reason told is the first place's, or that of a place where a file
  // stands but does not load (a broken copy says more than a missing one).
  std::string failure;
  for (const std::filesystem::path& place : places) {
    if (void* handle = ::dlopen(place.c_str(), kOpenFlags)) return {LoadedLibrary(handle), {}};
    std::string reason = loaderError();
    if (failure.empty() || std::filesystem::exists(place, error)) failure = std::move(reason);
  }
  return {std::nullopt, std::move(failure)};
}

}  // namespace telmon::platform::linux_desktop
