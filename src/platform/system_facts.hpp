#pragma once
// What differs between the systems the launcher runs on. Each adapter answers
// with its system's facts; the launch logic itself is the same everywhere.

#include <span>
#include <string_view>

namespace telmon::platform {

struct SystemFacts {
  // A running application is Resolve when its identifier is one of these;
  // the first match in the running-applications list wins.
  std::span<const std::string_view> resolveIdentifiers;
  // The plug-in script, relative to the user's home directory.
  std::string_view scriptRelativePath;
  // Shown when the launcher may not use the accessibility interface: it names
  // the system's own setting.
  std::string_view noPermissionSentence;
  // Put between the home directory and scriptRelativePath ('\\' on Windows).
  char pathSeparator = '/';
};

}  // namespace telmon::platform
