// The macOS adapter: each Platform operation is a call or two into AppKit,
// Accessibility (HIServices) or Quartz events, with Core Foundation objects
// held in CFHandles. Built with manual retain/release (see apple_frameworks.hpp).

#include "platform/macos/macos_platform.hpp"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/macos/apple_frameworks.hpp"
#include "platform/macos/cf_handle.hpp"
#include "platform/macos/macos_facts.hpp"
#include "platform/utf_conversion.hpp"

namespace telmon::platform::macos {
namespace {

// A platform reference seen as the concrete CF type it is (const or not).
template <class T>
T cfCast(RawRef ref) {
  return static_cast<T>(const_cast<void*>(ref));
}

// A CFString of UTF-8 text. Malformed UTF-8 makes CFStringCreateWithBytes
// fail outright; the text is then kept with U+FFFD in place of the bad bytes.
CFHandle makeString(std::string_view utf8) {
  const char* bytes = utf8.empty() ? "" : utf8.data();
  CFHandle made = CFHandle::adopt(CFStringCreateWithBytes(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes), static_cast<CFIndex>(utf8.size()),
      kCFStringEncodingUTF8, false));
  if (made) return made;
  const std::vector<std::uint16_t> units = utf8ToUtf16(utf8);
  return CFHandle::adopt(
      CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size())));
}

// The whole string, whatever its length, as UTF-8; unpaired surrogates (which
// have no UTF-8 form) become U+FFFD.
std::string toUtf8(CFStringRef string) {
  if (string == nullptr) return {};
  const CFIndex length = CFStringGetLength(string);
  if (length <= 0) return {};
  std::vector<UniChar> units(static_cast<std::size_t>(length));
  CFStringGetCharacters(string, CFRange{0, length}, units.data());
  return utf16ToUtf8(units);
}

NSString* asNSString(const CFHandle& string) {
  return string ? (__bridge NSString*)string.get() : @"";
}

NSRunningApplication* asRunningApplication(RawRef app) { return (__bridge NSRunningApplication*)app; }

// Keeps a timer on the current run loop for as long as a wait lasts. Apple
// documents that a run loop returns at once (CFRunLoopRunInMode with
// kCFRunLoopRunFinished) when no input source or timer is attached to the
// mode it runs. On the main thread one usually is (Core Foundation's published
// source counts the main dispatch queue as a source of the main run loop in
// the common modes), but nothing documented promises it for every thread;
// with the timer a wait always has something to wait for.
class WaitTimer {
 public:
  explicit WaitTimer(CFAbsoluteTime fireDate)
      : timer_(CFHandle::adopt(CFRunLoopTimerCreate(kCFAllocatorDefault, fireDate, kRepeatSeconds, 0, 0,
                                                    &WaitTimer::fired, nullptr))) {
    // The default mode is the one both waits run (NSDefaultRunLoopMode is the
    // same mode under its Foundation name).
    if (timer_) CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer_.as<CFRunLoopTimerRef>(), kCFRunLoopDefaultMode);
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;
  // Invalidating takes the timer off every run loop it was added to.
  ~WaitTimer() {
    if (timer_) CFRunLoopTimerInvalidate(timer_.as<CFRunLoopTimerRef>());
  }

 private:
  // Repeating, so that a firing a little before the steady clock's deadline
  // does not leave the run loop empty for the rest of the wait.
  static constexpr CFTimeInterval kRepeatSeconds = 1.0;
  static void fired(CFRunLoopTimerRef, void*) {}  // waking the loop is all it is for

  CFHandle timer_;
};

using Clock = std::chrono::steady_clock;

// Seconds left until `deadline`; negative once it has passed.
double secondsUntil(Clock::time_point deadline) {
  return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// How long the alert waits for this process to become active before it runs
// anyway (behind Resolve, at worst, as it would without the wait).
constexpr std::chrono::milliseconds kActivationWait{500};

class MacosPlatform final : public Platform {
 public:
  const SystemFacts& systemFacts() override { return kFacts; }

  void retain(RawRef object) override { CFRetain(object); }
  void release(RawRef object) override { CFRelease(object); }

  // ---- Process set-up and the failure alert

  void setAccessoryActivationPolicy() override {
    static_cast<void>(
        [[NSApplication sharedApplication] setActivationPolicy:NSApplicationActivationPolicyAccessory]);
  }

  // Apple: "there may be a time lag before the app activates—you shouldn't
  // assume the app will be active immediately". Activation reaches the process
  // as events, and this process never runs the main event loop, so it handles
  // them here, as that loop would, until it is active or the wait is over;
  // otherwise the modal alert could start behind Resolve, or without the
  // keyboard.
  void activateIgnoringOtherApps() override {
    NSApplication* application = [NSApplication sharedApplication];
    [application activateIgnoringOtherApps:YES];
    const Clock::time_point deadline = Clock::now() + kActivationWait;
    const WaitTimer timer(CFAbsoluteTimeGetCurrent() + std::chrono::duration<double>(kActivationWait).count());
    for (double remaining = secondsUntil(deadline); ![application isActive] && remaining > 0;
         remaining = secondsUntil(deadline)) {
      @autoreleasepool {
        // Waiting for the next event runs the run loop in the default mode.
        NSEvent* event = [application nextEventMatchingMask:NSEventMaskAny
                                                  untilDate:[NSDate dateWithTimeIntervalSinceNow:remaining]
                                                     inMode:NSDefaultRunLoopMode
                                                    dequeue:YES];
        if (event != nil) [application sendEvent:event];
      }
    }
  }

  void runAlert(std::string_view messageText, std::string_view informativeText,
                std::string_view buttonTitle) override {
    const CFHandle message = makeString(messageText);
    const CFHandle informative = makeString(informativeText);
    const CFHandle button = makeString(buttonTitle);
    NSAlert* alert = [[NSAlert alloc] init];
    const CFHandle ownedAlert = CFHandle::adopt((__bridge CFTypeRef)alert);
    [alert setMessageText:asNSString(message)];
    [alert setInformativeText:asNSString(informative)];
    static_cast<void>([alert addButtonWithTitle:asNSString(button)]);
    static_cast<void>([alert runModal]);
  }

  // ---- Accessibility

  bool isProcessTrusted() override { return AXIsProcessTrusted(); }

  RawRef createApplicationElement(ProcessId pid) override { return AXUIElementCreateApplication(pid); }

  RawAttributeRead copyAttributeValue(RawRef element, std::string_view name) override {
    CFTypeRef out = nullptr;
    AXError code = kAXErrorSuccess;
    {
      const CFHandle attribute = makeString(name);
      code = AXUIElementCopyAttributeValue(cfCast<AXUIElementRef>(element), attribute.as<CFStringRef>(), &out);
    }
    // Whatever was stored goes to the caller, error or not: it releases it.
    return {code, out};
  }

  // Two reads of one element give two AXUIElementRefs; CFEqual compares what they name.
  bool isSameElement(RawRef element, RawRef other) override { return CFEqual(element, other); }

  ResultCode performAction(RawRef element, std::string_view action) override {
    const CFHandle actionName = makeString(action);
    return AXUIElementPerformAction(cfCast<AXUIElementRef>(element), actionName.as<CFStringRef>());
  }

  ResultCode setAttributeTrue(RawRef element, std::string_view name) override {
    const CFHandle attribute = makeString(name);
    return AXUIElementSetAttributeValue(cfCast<AXUIElementRef>(element), attribute.as<CFStringRef>(),
                                        kCFBooleanTrue);
  }

  ResultCode setAttributeText(RawRef element, std::string_view name, std::string_view text) override {
    const CFHandle attribute = makeString(name);
    const CFHandle value = makeString(text);
    return AXUIElementSetAttributeValue(cfCast<AXUIElementRef>(element), attribute.as<CFStringRef>(),
                                        value.get());
  }

  // ---- Attribute values

  ValueKind kindOf(RawRef value) override {
    if (value == nullptr) return ValueKind::Other;
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID()) return ValueKind::Text;
    if (type == CFArrayGetTypeID()) return ValueKind::List;
    if (type == AXUIElementGetTypeID()) return ValueKind::Element;
    if (type == AXValueGetTypeID()) return ValueKind::AccessibilityValue;
    if (type == CFNumberGetTypeID()) return ValueKind::Number;
    if (type == CFBooleanGetTypeID()) return ValueKind::Boolean;
    return ValueKind::Other;
  }

  std::string text(RawRef value) override { return toUtf8(cfCast<CFStringRef>(value)); }

  std::size_t listCount(RawRef list) override {
    return static_cast<std::size_t>(CFArrayGetCount(cfCast<CFArrayRef>(list)));
  }

  RawRef listItem(RawRef list, std::size_t index) override {
    return CFArrayGetValueAtIndex(cfCast<CFArrayRef>(list), static_cast<CFIndex>(index));
  }

  void readSize(RawRef value, Size& size) override {
    // AXValue.h promises only that AXValueGetValue answers false for a value
    // of another type, not that it leaves the buffer alone then: copy on true.
    CGSize read{};
    if (AXValueGetValue(cfCast<AXValueRef>(value), kAXValueTypeCGSize, &read)) {
      size.width = static_cast<double>(read.width);
      size.height = static_cast<double>(read.height);
    }
  }

  // ---- Running applications

  RawRef runningApplications() override {
    NSArray* applications = [[NSWorkspace sharedWorkspace] runningApplications];
    return CFHandle::retain((__bridge CFTypeRef)applications).handOver();
  }

  std::optional<std::string> bundleIdentifier(RawRef app) override {
    NSString* identifier = [asRunningApplication(app) bundleIdentifier];
    if (identifier == nil) return std::nullopt;
    return toUtf8((__bridge CFStringRef)identifier);
  }

  RawRef bundleUrl(RawRef app) override {
    NSURL* url = [asRunningApplication(app) bundleURL];
    return CFHandle::retain((__bridge CFTypeRef)url).handOver();
  }

  ProcessId processIdentifier(RawRef app) override { return [asRunningApplication(app) processIdentifier]; }

  void openUrl(RawRef url) override {
    static_cast<void>([[NSWorkspace sharedWorkspace] openURL:(__bridge NSURL*)url]);
  }

  // ---- Keyboard events

  RawRef createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override {
    return CGEventCreateKeyboardEvent(nullptr, static_cast<CGKeyCode>(virtualKey), keyDown);
  }

  // The event goes to that process alone, whatever has the focus; the call
  // itself has no result to test.
  ResultCode postToProcess(ProcessId pid, RawRef event) override {
    CGEventPostToPid(pid, cfCast<CGEventRef>(event));
    return kSuccess;
  }

  // ---- Files and time

  std::string homeDirectory() override {
    NSURL* home = [[NSFileManager defaultManager] homeDirectoryForCurrentUser];
    return toUtf8((__bridge CFStringRef)[home path]);
  }

  bool fileExists(const std::string& path) override {
    const CFHandle cfPath = makeString(path);
    return cfPath && [[NSFileManager defaultManager] fileExistsAtPath:asNSString(cfPath)];
  }

  // Runs the current run loop (the one NSRunLoop's currentRunLoop wraps) in
  // the default mode for the whole interval. With returnAfterSourceHandled
  // false, CFRunLoopRunInMode goes on through every source and timer it
  // handles and answers kCFRunLoopRunTimedOut only once the interval has
  // passed, on its own monotonic clock. It comes back early only when the
  // loop was stopped or had nothing to wait for; then the steady clock says
  // what is left, and with nothing to wait for the rest is slept.
  void runEventLoopFor(double seconds) override {
    // NaN, an infinity or no time at all: no interval that could end.
    if (!std::isfinite(seconds) || seconds <= 0) return;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const WaitTimer timer(CFAbsoluteTimeGetCurrent() + seconds);
    for (double remaining = seconds; remaining > 0; remaining = secondsUntil(deadline)) {
      CFRunLoopRunResult result = kCFRunLoopRunTimedOut;
      @autoreleasepool {
        result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, remaining, false);
      }
      if (result == kCFRunLoopRunTimedOut) return;
      if (result == kCFRunLoopRunFinished) std::this_thread::sleep_until(deadline);
    }
  }
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<MacosPlatform>(); }

}  // namespace telmon::platform::macos
