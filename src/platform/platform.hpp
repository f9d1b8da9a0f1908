#pragma once
// The launcher's one door to the desktop: every operation it needs from the
// operating system and from the host application, in its own words. Adapters
// (macOS, the simulated desktop) implement it; nothing above this header knows
// which one is behind it.
//
// Platform objects (elements, attribute values, running-application records,
// bundle URLs, key events) are reference-counted by the platform. Operations
// that create or copy one hand out a +1 reference, which the launcher adopts
// into an `Owned` handle (handle.hpp) at once, so every release is structural.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/system_facts.hpp"

namespace telmon::platform {

// An opaque platform object. Only the adapter that made it can look inside.
using RawRef = const void*;

// A platform result code: 0 is success, anything else a failure.
using ResultCode = std::int32_t;
inline constexpr ResultCode kSuccess = 0;
// The accessibility service's "cannot complete" (-25204): the target did not
// answer in time. An action can still have been performed: the target may be
// busy in modal processing the action itself started, as a pressed menu is in
// its tracking loop. For an action it means "may have worked".
inline constexpr ResultCode kCannotComplete = -25204;

using ProcessId = std::int32_t;

// The kinds of attribute value the queries tell apart; everything else is Other.
enum class ValueKind {
  Text,
  List,
  Element,
  AccessibilityValue,  // a boxed geometry value: a size, a point, a range...
  Number,
  Boolean,
  Other,
};

// Thrown by an adapter when the desktop itself makes the launch impossible in
// a way the launcher's own stages cannot see (the host stopped answering, or
// cannot be reached at all). It carries the complete sentence for the user and
// ends the launch like any failure; everything held is released on the way.
class DesktopFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Size {
  double width = 0;
  double height = 0;
};

// What one attribute read gives: the result code, and whatever the platform
// stored in the out slot (which it may do even when the code is an error).
// The value, when present, is a +1 reference owned by the receiver.
struct RawAttributeRead {
  ResultCode code = kSuccess;
  RawRef value = nullptr;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // What differs between systems: how Resolve is recognised, where the
  // plug-in script lives, the sentence that names the system's settings.
  virtual const SystemFacts& systemFacts() = 0;

  // Reference counting of every object this interface hands out.
  virtual void retain(RawRef object) = 0;
  virtual void release(RawRef object) = 0;

  // ---- Process set-up and the failure alert
  virtual void setAccessoryActivationPolicy() = 0;  // result ignored
  virtual void activateIgnoringOtherApps() = 0;
  // Runs a modal alert with one button and waits until it is dismissed.
  virtual void runAlert(std::string_view messageText, std::string_view informativeText,
                        std::string_view buttonTitle) = 0;

  // ---- Accessibility
  virtual bool isProcessTrusted() = 0;
  // +1 reference; never null.
  virtual RawRef createApplicationElement(ProcessId pid) = 0;
  virtual RawAttributeRead copyAttributeValue(RawRef element, std::string_view name) = 0;
  // Whether two element references name the same element of the interface (two
  // reads of one element may give two different references).
  virtual bool isSameElement(RawRef element, RawRef other) = 0;
  virtual ResultCode performAction(RawRef element, std::string_view action) = 0;
  // Sets a Boolean attribute to the platform's true.
  virtual ResultCode setAttributeTrue(RawRef element, std::string_view name) = 0;
  // Sets an attribute to a text, passed as a platform string.
  virtual ResultCode setAttributeText(RawRef element, std::string_view name,
                                      std::string_view text) = 0;

  // ---- Attribute values (borrowed; nothing here changes a reference count)
  virtual ValueKind kindOf(RawRef value) = 0;
  // Precondition: kindOf(value) == Text. UTF-8.
  virtual std::string text(RawRef value) = 0;
  // Precondition: kindOf(value) == List. Items are borrowed from the list.
  virtual std::size_t listCount(RawRef list) = 0;
  virtual RawRef listItem(RawRef list, std::size_t index) = 0;
  // Precondition: kindOf(value) == AccessibilityValue. Fills `size` when the
  // value holds a size and leaves it untouched otherwise.
  virtual void readSize(RawRef value, Size& size) = 0;

  // ---- Running applications
  // +1 reference to the list of running-application records, in the
  // workspace's order (read with listCount/listItem).
  virtual RawRef runningApplications() = 0;
  virtual std::optional<std::string> bundleIdentifier(RawRef app) = 0;
  // +1 reference, or null when the record has no bundle URL.
  virtual RawRef bundleUrl(RawRef app) = 0;
  virtual ProcessId processIdentifier(RawRef app) = 0;
  virtual void openUrl(RawRef url) = 0;  // result ignored

  // ---- Keyboard events
  // +1 reference, or null when no event could be made.
  virtual RawRef createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) = 0;
  // Delivers the event to that process only; a failure code when it cannot
  // be delivered without the risk of reaching another process.
  virtual ResultCode postToProcess(ProcessId pid, RawRef event) = 0;

  // ---- Files and time
  // The current user's home directory as a file-system path.
  virtual std::string homeDirectory() = 0;
  virtual bool fileExists(const std::string& path) = 0;  // a file or a folder
  // Runs the current event loop; returns only once `seconds` have passed.
  virtual void runEventLoopFor(double seconds) = 0;
};

}  // namespace telmon::platform
