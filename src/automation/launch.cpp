#include "automation/launch.hpp"

#include <string>
#include <string_view>

#include "automation/console.hpp"
#include "automation/launch_error.hpp"
#include "automation/sentences.hpp"
#include "automation/submit_command.hpp"
#include "platform/element_queries.hpp"
#include "platform/handle.hpp"

namespace telmon::automation {

using namespace platform;

namespace {

// Upper-case words, one blank, U+00B7 MIDDLE DOT.
constexpr std::string_view kPluginWindowTitlePrefix = "TELMON CAPTIONS \u00B7";

constexpr double kSettleSeconds = 0.5;

// The first record in the workspace's list whose identifier is any of the
// system's wins, whichever edition it is.
bool isResolve(const SystemFacts& system, const std::optional<std::string>& bundleIdentifier) {
  if (!bundleIdentifier) return false;
  for (std::string_view identifier : system.resolveIdentifiers) {
    if (*bundleIdentifier == identifier) return true;
  }
  return false;
}

Owned<RunningApp> findRunningResolve(Platform& platform) {
  auto records = Owned<RunningAppList>::adopt(platform, platform.runningApplications());
  const std::size_t count = records ? platform.listCount(records.get()) : 0;
  const SystemFacts& system = platform.systemFacts();
  for (std::size_t index = 0; index < count; ++index) {
    const Borrowed<RunningApp> record(platform.listItem(records.get(), index));
    if (isResolve(system, platform.bundleIdentifier(record.get()))) return Owned<RunningApp>::retain(platform, record);
  }
  throw LaunchError(std::string(sentences::kResolveNotRunning));
}

// The first window whose title starts with the plug-in's prefix, or nothing.
// The window list is gone once this returns; only the match is kept.
Owned<Element> findPluginWindow(Platform& platform, Borrowed<Element> application) {
  const ElementList appWindows = windows(platform, application);
  for (std::size_t index = 0; index < appWindows.size(); ++index) {
    if (title(platform, appWindows[index]).starts_with(kPluginWindowTitlePrefix)) return appWindows.keep(index);
  }
  return {};
}

}  // namespace

void launch(Platform& platform) {
  if (!platform.isProcessTrusted()) {
    throw LaunchError(std::string(platform.systemFacts().noPermissionSentence));
  }

  const Owned<RunningApp> resolve = findRunningResolve(platform);

  if (auto url = Owned<BundleUrl>::adopt(platform, platform.bundleUrl(resolve.get()))) {
    platform.openUrl(url.get());  // a refusal does not stop the launch
  }
  pause(platform, kSettleSeconds);

  const auto application =
      Owned<Element>::adopt(platform, platform.createApplicationElement(platform.processIdentifier(resolve.get())));

  if (const Owned<Element> pluginWindow = findPluginWindow(platform, application)) {
    platform.performAction(pluginWindow.get(), "AXRaise");  // the result changes nothing
    return;
  }

  const Owned<Element> consoleWindow = openConsole(platform, application);
  submitCommand(platform, application, consoleWindow, resolve);
}

}  // namespace telmon::automation
