// The launcher's entry point on macOS: the real desktop behind the shared run.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/macos/apple_frameworks.hpp"
#include "platform/macos/macos_platform.hpp"
#include "shell/run_launcher.hpp"

int main(int argc, char* argv[]) {
  int status = EXIT_FAILURE;
  @autoreleasepool {
    const std::unique_ptr<telmon::platform::Platform> platform = telmon::platform::macos::makePlatform();
    const std::vector<std::string> arguments(argv, argv + argc);
    status = telmon::shell::runLauncher(*platform, arguments, std::cout);
    std::cout.flush();
  }
  // After the pool: the platform is gone and every autoreleased object drained.
  std::exit(status);
}
