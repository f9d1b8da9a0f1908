#pragma once
// Resolve on Windows, as the launcher recognises and drives it, and the
// sentences that only the Windows desktop can give. Plain data, without
// Windows' headers.

#include <array>
#include <string_view>

#include "platform/system_facts.hpp"

namespace telmon::platform::windows_desktop {

// The file name of Resolve's executable (C:\Program Files\Blackmagic
// Design\DaVinci Resolve\Resolve.exe). Windows compares file names without
// regard to case: the adapter gives this spelling to any process whose
// executable's name matches it so, and the launch logic compares exactly.
inline constexpr std::array<std::string_view, 1> kResolveExecutableNames{"Resolve.exe"};

// Resolve's per-user scripts folder on Windows, under the roaming
// application data folder (FOLDERID_RoamingAppData).
inline constexpr std::string_view kScriptRelativePath =
    "Blackmagic Design\\DaVinci Resolve\\Support\\Fusion\\Scripts\\Utility\\Telmon Captions.lua";

// UI Automation could not be started (COM, or CoCreateInstance of
// CUIAutomation, failed): the counterpart of macOS's permission. Windows
// needs no permission for it.
inline constexpr std::string_view kUiAutomationUnavailable =
    "Telmon Captions cannot use Windows UI Automation, which it needs to open Resolve's visible Console. Restart "
    "Windows, then reopen Telmon Captions. It does not unlock Studio features.";

// SHGetKnownFolderPath(FOLDERID_RoamingAppData) gave no folder.
inline constexpr std::string_view kNoRoamingFolder =
    "Telmon Captions cannot find your Windows user's application data folder (AppData\\Roaming), where Resolve "
    "keeps its scripts. Sign in to Windows with your own user, then reopen Telmon Captions.";

// A call of UI Automation on Resolve's interface timed out (UIA_E_TIMEOUT).
inline constexpr std::string_view kResolveNotAnswering =
    "DaVinci Resolve is not responding. Wait until it responds again, then reopen Telmon Captions.";

// The Console's command line took UI Automation's focus request, but the
// keyboard focus never arrived: Windows keeps it from a window that is not
// in the foreground, and did not let the launcher bring Resolve there.
inline constexpr std::string_view kForegroundRefused =
    "Windows did not let Telmon Captions bring DaVinci Resolve to the front, so no command was submitted. Click "
    "Resolve's window once, then reopen Telmon Captions.";

inline constexpr SystemFacts kFacts{kResolveExecutableNames, kScriptRelativePath, kUiAutomationUnavailable, '\\'};

}  // namespace telmon::platform::windows_desktop
