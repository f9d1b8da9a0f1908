#pragma once
// The sentences a call to the accessibility bus ends a launch with when its
// peer is silent (BusCalls::throwSilent). The rest of the Linux desktop's
// sentences are with its facts (linux_facts.hpp), which include these.

#include <string_view>

namespace telmon::platform::linux_desktop {

// The accessibility bus cannot be reached: the counterpart of macOS's permission.
inline constexpr std::string_view kBusUnavailable =
    "Telmon Captions cannot reach the desktop's accessibility bus. Install at-spi2-core and turn on assistive "
    "technologies in your desktop's accessibility settings, then reopen it. The launcher uses it only to open "
    "Resolve's visible Console; it does not unlock Studio features.";

inline constexpr std::string_view kResolveNotAnswering =
    "DaVinci Resolve is not responding. Wait until it responds again, then reopen Telmon Captions.";

}  // namespace telmon::platform::linux_desktop
