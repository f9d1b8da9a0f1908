// The macOS adapter: each Platform operation is one call into AppKit,
// Accessibility (HIServices) or Quartz events, with Core Foundation objects
// held in CFHandles. Built with manual retain/release (see apple_frameworks.hpp).

#include "platform/macos/macos_platform.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// Keeps a timer on the current run loop for as long as a wait lasts. A run
// loop with neither input source nor timer returns from runMode:beforeDate:
// at once, so without it a wait would either be skipped or spin.
class WaitTimer {
 public:
  explicit WaitTimer(CFAbsoluteTime fireDate)
      : timer_(CFHandle::adopt(CFRunLoopTimerCreate(kCFAllocatorDefault, fireDate, kRepeatSeconds, 0, 0,
                                                    &WaitTimer::fired, nullptr))) {
    if (timer_) {
      CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer_.as<CFRunLoopTimerRef>(),
                        (__bridge CFStringRef)NSDefaultRunLoopMode);
    }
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

  void activateIgnoringOtherApps() override {
    [[NSApplication sharedApplication] activateIgnoringOtherApps:YES];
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
    // Starts from the size passed in: a value holding anything but a size
    // leaves the struct as it was, so the answer needs no testing.
    CGSize read{static_cast<CGFloat>(size.width), static_cast<CGFloat>(size.height)};
    static_cast<void>(AXValueGetValue(cfCast<AXValueRef>(value), kAXValueTypeCGSize, &read));
    size.width = static_cast<double>(read.width);
    size.height = static_cast<double>(read.height);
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

  void runEventLoopFor(double seconds) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Also false for NaN: there is no interval to wait.
    if (!(seconds > 0)) return;
    const WaitTimer timer(CFAbsoluteTimeGetCurrent() + seconds);
    NSRunLoop* runLoop = [NSRunLoop currentRunLoop];
    // The run loop may come back early (a source was handled, or someone
    // stopped it); the steady clock decides when the interval is over.
    for (double remaining = seconds; remaining > 0;
         remaining = seconds - std::chrono::duration<double>(Clock::now() - start).count()) {
      @autoreleasepool {
        static_cast<void>([runLoop runMode:NSDefaultRunLoopMode
                                beforeDate:[NSDate dateWithTimeIntervalSinceNow:remaining]]);
      }
    }
  }
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<MacosPlatform>(); }

}  // namespace telmon::platform::macos
