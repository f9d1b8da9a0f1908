#pragma once
// Why a private library of the launcher did not load, told from the loader's
// own reason (dlerror's text): the library itself missing or broken (the
// installation is incomplete), a library it needs not installed, or the
// system older than the one it was built for. Each asks the user for
// something else: a reinstall helps only the first.

#include <string_view>

namespace telmon::platform::linux_desktop {

enum class ModuleLoadFailure {
  Incomplete,      // the file is missing, not a library, or lacks its entry
  LibraryMissing,  // a library it links is not installed
  SystemTooOld,    // a library it links lacks a version or a function it needs
};

// `fileName` is the private library's own file name
// ("libtelmon-linux-desktop.so"): the loader names it, or the place it was
// looked for, when the fault is its own.
ModuleLoadFailure moduleLoadFailure(std::string_view fileName, std::string_view loaderReason);

}  // namespace telmon::platform::linux_desktop
