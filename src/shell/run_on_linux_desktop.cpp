#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/alert/private_library.hpp"
#include "platform/linux/linux_facts.hpp"
#include "shell/desktop_module.hpp"
#include "shell/desktop_runs.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::shell {

namespace {
constexpr int kFailureStatus = 1;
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
    const std::string_view sentence = platform::linux_desktop::kDesktopModuleUnavailable;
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
