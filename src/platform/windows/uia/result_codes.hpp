#pragma once
// UI Automation's HRESULTs as the launcher's result codes (macOS's numbers,
// which the launch logic and the simulated desktop share).

#include "platform/platform.hpp"
#include "platform/windows/uia/uia_client.hpp"

namespace telmon::platform::windows_desktop {

inline constexpr ResultCode kFailure = -25200;              // kAXErrorFailure
inline constexpr ResultCode kIllegalArgument = -25201;      // kAXErrorIllegalArgument
inline constexpr ResultCode kInvalidElement = -25202;       // kAXErrorInvalidUIElement
inline constexpr ResultCode kAttributeUnsupported = -25205; // kAXErrorAttributeUnsupported
inline constexpr ResultCode kActionUnsupported = -25206;    // kAXErrorActionUnsupported
inline constexpr ResultCode kNoValue = -25212;              // kAXErrorNoValue

// S_OK → success; UIA_E_TIMEOUT (the provider did not answer in time) →
// "cannot complete"; UIA_E_ELEMENTNOTAVAILABLE → an element no longer there;
// UIA_E_NOTSUPPORTED → `unsupported`; anything else → a failure.
inline ResultCode resultOf(HRESULT result, ResultCode unsupported = kAttributeUnsupported) {
  if (SUCCEEDED(result)) return kSuccess;
  if (result == kUiaTimeout) return kCannotComplete;
  if (result == kUiaElementNotAvailable) return kInvalidElement;
  if (result == kUiaNotSupported) return unsupported;
  return kFailure;
}

}  // namespace telmon::platform::windows_desktop
