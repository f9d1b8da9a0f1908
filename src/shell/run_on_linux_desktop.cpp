#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/alert/module_load_failure.hpp"
#include "platform/linux/alert/private_library.hpp"
#include "platform/linux/linux_facts.hpp"
#include "shell/desktop_module.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

namespace {
constexpr int kFailureStatus = 1;

// What the user can do depends on why the loader refused the module.
std::string_view moduleSentence(std::string_view loaderReason) {
  namespace linux_desktop = platform::linux_desktop;
  switch (linux_desktop::moduleLoadFailure(kDesktopModule, loaderReason)) {
    case linux_desktop::ModuleLoadFailure::LibraryMissing:
      return linux_desktop::kDesktopLibraryMissing;
    case linux_desktop::ModuleLoadFailure::SystemTooOld:
      return linux_desktop::kSystemTooOld;
    case linux_desktop::ModuleLoadFailure::Incomplete:
      break;
  }
  return linux_desktop::kDesktopModuleUnavailable;
}
}  // namespace

int runOnLinuxDesktop(const std::vector<std::string>& arguments) {
  // The process set-up that comes first is nothing on this desktop (the GTK
  // alert needs none), so the version probe is answered before the desktop's
  // libraries are loaded.
  if (isVersionProbe(arguments)) return answerVersionProbe(stdout);
  platform::linux_desktop::PrivateLibraryLoad module = platform::linux_desktop::loadPrivateLibrary(kDesktopModule);
  const auto run = module.library ? module.library->function<decltype(&telmon_run_on_linux_desktop)>(kDesktopRunFunction)
                                  : nullptr;
  if (run == nullptr) {
    // No desktop, so no dialog either.
    const std::string reason = module.library ? std::string(kDesktopModule) + " lacks " + kDesktopRunFunction
                                              : module.failure;
    const std::string_view sentence = moduleSentence(reason);
    std::fprintf(stderr, "%.*s\n  %s\n", static_cast<int>(sentence.size()), sentence.data(), reason.c_str());
    return kFailureStatus;
  }
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  static_cast<void>(std::fflush(stdout));
  return run(static_cast<int>(argv.size()), argv.data());
}

}  // namespace telmon::shell
