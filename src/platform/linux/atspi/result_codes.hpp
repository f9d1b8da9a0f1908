#pragma once
// The Linux desktop's failure codes. They carry the same numbers as the macOS
// accessibility errors of the same meaning, so that a code reads alike in
// every adapter's journal and test.

#include "platform/platform.hpp"

namespace telmon::platform::linux_desktop {

inline constexpr ResultCode kFailure = -25200;               // the operation itself did not succeed
inline constexpr ResultCode kIllegalArgument = -25201;       // not an object of the kind the call takes
inline constexpr ResultCode kCannotComplete = -25204;        // the element could not be read or written
inline constexpr ResultCode kAttributeUnsupported = -25205;  // an attribute name this desktop does not map
inline constexpr ResultCode kActionUnsupported = -25206;     // no action of that name on the element
inline constexpr ResultCode kNoValue = -25212;               // the attribute has no value (no menu bar...)

}  // namespace telmon::platform::linux_desktop
