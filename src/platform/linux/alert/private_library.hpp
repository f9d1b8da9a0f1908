#pragma once
// The launcher's private shared libraries (the desktop module, the GTK alert):
// looked for beside the running executable (a build folder), then where an
// installation puts them relative to the executable's folder; never through
// the loader's search path, so that no other library of that name is picked up.

#include <dlfcn.h>

#include <optional>
#include <string>
#include <utility>

namespace telmon::platform::linux_desktop {

// One dlopen handle, closed when it goes. Libraries are opened with
// RTLD_NODELETE: what they bring (GLib, GTK) cannot be unloaded safely, and
// their code stays mapped for the leak checker's reports at exit.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(void* handle) : handle_(handle) {}
  LoadedLibrary(LoadedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  LoadedLibrary& operator=(LoadedLibrary&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }

  // The function exported under `name`, or null.
  template <class Function>
  [[nodiscard]] Function function(const char* name) const {
    return reinterpret_cast<Function>(::dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// The library, or the loader's reason for the last place tried.
struct PrivateLibraryLoad {
  std::optional<LoadedLibrary> library;
  std::string failure;
};

// `fileName` beside the executable, else in the installed private folder.
PrivateLibraryLoad loadPrivateLibrary(const char* fileName);

}  // namespace telmon::platform::linux_desktop
