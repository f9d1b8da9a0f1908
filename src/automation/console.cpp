#include "automation/console.hpp"

#include <array>
#include <string>
#include <string_view>

#include "automation/launch_error.hpp"
#include "automation/sentences.hpp"
#include "platform/element_queries.hpp"

namespace telmon::automation {

using namespace platform;

namespace {

// Resolve's English menu titles, pressed in this order.
constexpr std::array<std::string_view, 2> kMenuPath{"Workspace", "Console"};

constexpr double kPauseAfterPress = 0.25;
constexpr int kLooksForWindow = 50;
constexpr double kPauseBetweenLooks = 0.1;

// What the adapters read for this test, so that its cost does not grow with
// Resolve's main window (thousands of widgets):
// - macOS: the window's children as Qt's Cocoa bridge gives them, one level,
//   and the role of each child up to a third text area;
// - Linux: the containers Qt's Cocoa bridge hides (and unnamed splitters) are
//   looked through, level by level, and no deeper once a third text area is
//   among the children read;
// - Windows: unnamed containers are looked through, depth first, and the
//   listing ends at a third text area.
// tests/qt-interface/layouts/third-editor.json is refused everywhere, as
// before; scripts/bench-linux-size.sh shows the cost against the size.
bool isConsoleWindow(Platform& platform, Borrowed<Element> window) {
  const ElementList windowChildren = children(platform, window);
  int textAreas = 0;
  // A third text area anywhere disqualifies the window: the children after
  // it are not asked for their roles, and the adapters may list no further.
  for (std::size_t index = 0; index < windowChildren.size(); ++index) {
    if (role(platform, windowChildren[index]) == "AXTextArea" && ++textAreas > 2) return false;
  }
  return textAreas == 2;
}

// The menu item titled `wanted` under `current`, with its own reference, or
// nothing. A lone "AXMenu" child is looked through, so a menu-bar item's
// items are found under its one menu.
Owned<Element> findMenuItem(Platform& platform, Borrowed<Element> current, std::string_view wanted) {
  ElementList candidates = children(platform, current);
  if (candidates.size() == 1 && role(platform, candidates[0]) == "AXMenu") {
    candidates = children(platform, candidates[0]);
  }
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    if (title(platform, candidates[index]) == wanted) return candidates.keep(index);
  }
  return {};
}

}  // namespace

Owned<Element> console(Platform& platform, Borrowed<Element> application) {
  const ElementList appWindows = windows(platform, application);
  for (std::size_t index = 0; index < appWindows.size(); ++index) {
    if (isConsoleWindow(platform, appWindows[index])) return appWindows.keep(index);
  }
  return {};
}

Owned<Element> openConsole(Platform& platform, Borrowed<Element> application) {
  if (Owned<Element> alreadyOpen = console(platform, application)) return alreadyOpen;

  Owned<Element> current = menuBar(platform, application);
  if (!current) throw LaunchError(std::string(sentences::kMenuBarUnavailable));

  for (std::string_view menuTitle : kMenuPath) {
    Owned<Element> item = findMenuItem(platform, current, menuTitle);
    if (!item) throw LaunchError(std::string(sentences::kMenuPathNotFound));
    // A press that opens a menu can be answered "cannot complete" while the
    // menu tracks, and still have worked: go on as after a success, and let
    // the look for the window decide.
    if (const ResultCode pressed = platform.performAction(item.get(), "AXPress");
        pressed != kSuccess && pressed != kCannotComplete) {
      throw LaunchError(std::string(sentences::kCouldNotOpenConsole));
    }
    pause(platform, kPauseAfterPress);
    current = std::move(item);
  }

  for (int look = 0; look < kLooksForWindow; ++look) {
    if (Owned<Element> opened = console(platform, application)) return opened;
    pause(platform, kPauseBetweenLooks);
  }
  throw LaunchError(std::string(sentences::kConsoleDidNotOpen));
}

}  // namespace telmon::automation
