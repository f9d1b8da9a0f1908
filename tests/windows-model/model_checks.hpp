#pragma once
// What the Windows model's test programs share. Each runs under Wine as one
// plain program (a start costs half a second there), so its checks are
// counted here, not by a test framework: a broken one prints its line and
// the program's status says whether any broke.

#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/simulated/desktop.hpp"

namespace telmon::windows_model {

// The checks broken so far in this program.
inline int failures = 0;

inline void check(bool holds, const std::string& what) {
  if (!holds) {
    ++failures;
    std::cout << "FAILED: " << what << '\n';
  }
}

// The launcher as the MSI installs it.
inline const std::vector<std::string> kLauncherArguments{
    "C:\\Program Files\\Telmon Captions\\telmon-captions-launcher.exe"};

// The text an element's attribute holds in a desktop (after a launch, say).
inline std::string storedText(const simulated::Desktop& desktop, const std::string& node,
                              const std::string& attribute = "AXValue") {
  const auto found = desktop.nodes.find(node);
  if (found == desktop.nodes.end()) return "<no such element>";
  const auto value = found->second.attributes.find(attribute);
  if (value == found->second.attributes.end() || !value->second.value) return {};
  const auto* text = std::get_if<std::string>(&value->second.value->content);
  return text != nullptr ? *text : std::string();
}

}  // namespace telmon::windows_model
