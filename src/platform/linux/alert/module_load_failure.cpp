#include "platform/linux/alert/module_load_failure.hpp"

namespace telmon::platform::linux_desktop {

namespace {

// glibc's texts (elf/dl-load.c, dl-version.c, dl-lookup.c):
//   "<needed>: cannot open shared object file: No such file or directory"
//   "<library>: version `GLIBC_2.34' not found (required by <object>)"
//   "<object>: undefined symbol: <name>"
//   "... symbol <name> version <v> not defined in file <library> with link time reference"
constexpr std::string_view kCannotOpen = ": cannot open shared object file";
constexpr std::string_view kVersionNotFound = ": version `";
constexpr std::string_view kUndefinedSymbol = ": undefined symbol: ";
constexpr std::string_view kNotDefinedInFile = " not defined in file ";

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The name the loader gave, as "libX.so.6" or "/usr/lib/…/libX.so": its last part.
std::string_view baseName(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

ModuleLoadFailure moduleLoadFailure(std::string_view fileName, std::string_view loaderReason) {
  if (contains(loaderReason, kVersionNotFound) || contains(loaderReason, kUndefinedSymbol) ||
      contains(loaderReason, kNotDefinedInFile)) {
    return ModuleLoadFailure::SystemTooOld;
  }
  const std::size_t cannotOpen = loaderReason.find(kCannotOpen);
  if (cannotOpen != std::string_view::npos && baseName(loaderReason.substr(0, cannotOpen)) != fileName) {
    return ModuleLoadFailure::LibraryMissing;
  }
  return ModuleLoadFailure::Incomplete;
}

}  // namespace telmon::platform::linux_desktop
