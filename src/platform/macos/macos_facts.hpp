#pragma once
// Resolve on macOS, as the launcher recognises and drives it. Plain data,
// without Apple's headers, so that the simulated desktop answers with it too.

#include <array>
#include <string_view>

#include "platform/system_facts.hpp"

namespace telmon::platform::macos {

inline constexpr std::array<std::string_view, 2> kResolveBundleIdentifiers{
    "com.blackmagic-design.DaVinciResolve",
    "com.blackmagic-design.DaVinciResolveLite",
};

inline constexpr std::string_view kScriptRelativePath =
    "Library/Application Support/Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility/Telmon Captions.lua";

inline constexpr std::string_view kNoPermission =
    "Allow Telmon Captions in System Settings \u2192 Privacy & Security \u2192 Accessibility, then reopen it. "
    "This permission lets the launcher open Resolve's visible Console; it does not unlock Studio features.";

inline constexpr SystemFacts kFacts{kResolveBundleIdentifiers, kScriptRelativePath, kNoPermission, '/'};

}  // namespace telmon::platform::macos
