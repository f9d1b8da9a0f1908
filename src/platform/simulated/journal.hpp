#pragma once
// Everything the launcher asked of the simulated desktop, in order.

#include <string>
#include <vector>

namespace telmon::simulated {

enum class Call {
  ActivationPolicy,
  Activate,
  Alert,
  Trusted,
  RunningApplications,
  BundleIdentifier,
  BundleUrl,
  ProcessIdentifier,
  OpenUrl,
  CreateApplicationElement,
  Read,
  Perform,
  SetAttribute,
  CreateKeyEvent,
  PostKeyEvent,
  HomeDirectory,
  FileExists,
  Pause,
  Exit,
};

struct JournalEntry {
  Call call;
  std::string text;  // the call as one readable line, e.g. "read console AXChildren -> 0"
  bool operator==(const JournalEntry&) const = default;
};

using Journal = std::vector<JournalEntry>;

}  // namespace telmon::simulated
