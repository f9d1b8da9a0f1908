#include "macos_launch.hpp"

#include <sstream>

#import <Foundation/Foundation.h>

#include "platform/macos/macos_platform.hpp"
#include "shell/run_launcher.hpp"

namespace telmon::macos_model {

// As main_macos.mm runs it: inside an autorelease pool, which drains before
// the model counts what is left.
AdapterLaunch launchThroughAdapter(simulated::Desktop desktop, const std::vector<std::string>& arguments) {
  AdapterLaunch launch;
  begin(std::move(desktop));
  std::ostringstream output;
  @autoreleasepool {
    const std::unique_ptr<platform::Platform> adapter = platform::macos::makePlatform();
    launch.status = shell::runLauncher(*adapter, arguments, output);
  }
  launch.standardOutput = output.str();
  launch.outcome = finish();
  return launch;
}

}  // namespace telmon::macos_model
