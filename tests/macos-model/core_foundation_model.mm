// Core Foundation as the adapter uses it: reference counting, type
// identifiers, strings, arrays, the absolute time and the run loop with its
// timers. Time is the simulated desktop's virtual clock: running the run loop
// for an interval moves it by that interval, so waits cost nothing.

#include <cmath>
#include <utility>
#include <variant>

#include "apple_model.hpp"
#include "model_parts.h"
#include "platform/utf_conversion.hpp"

using namespace telmon::macos_model;

namespace {

// Core Foundation's epoch is 1 January 2001; the model's clock starts at a
// fixed moment after it, so that every run sees the same times.
constexpr CFAbsoluteTime kModelEpoch = 788918400.0;  // 1 January 2026

id asObject(CFTypeRef ref, const char* call) {
  if (ref == nullptr) contractBroken(std::string(call) + " was given NULL");
  return (__bridge id)ref;
}

struct StaticObject {
  Class isa;
};
// kCFBooleanTrue and kCFBooleanFalse are constants: objects in static
// storage, given their class when the model starts.
StaticObject trueStorage;
StaticObject falseStorage;

}  // namespace

@interface TelmonCFBoolean : TelmonModelObject <TelmonTyped>
@end
@implementation TelmonCFBoolean
- (CFTypeID)telmonTypeID {
  return kBooleanTypeID;
}
@end

@interface TelmonCFNumber : TelmonModelObject <TelmonTyped> {
 @public
  double _value;
}
@end
@implementation TelmonCFNumber
- (CFTypeID)telmonTypeID {
  return kNumberTypeID;
}
@end

@interface TelmonRunLoop : TelmonModelObject <TelmonTyped>
@end
@implementation TelmonRunLoop
- (CFTypeID)telmonTypeID {
  return kRunLoopTypeID;
}
@end

@interface TelmonRunLoopTimer : TelmonModelObject <TelmonTyped> {
 @public
  CFAbsoluteTime _fireDate;
  CFTimeInterval _interval;
  CFRunLoopTimerCallBack _callout;
  void* _info;
  BOOL _valid;
}
@end
@implementation TelmonRunLoopTimer
- (CFTypeID)telmonTypeID {
  return kRunLoopTimerTypeID;
}
@end

extern "C" {
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFBooleanRef kCFBooleanTrue = reinterpret_cast<CFBooleanRef>(&trueStorage);
// Apple's is a CFString constant too, equal to NSDefaultRunLoopMode.
const CFRunLoopMode kCFRunLoopDefaultMode = (__bridge CFStringRef) @"kCFRunLoopDefaultMode";
}

namespace telmon::macos_model {

void installConstants() {
  trueStorage.isa = [TelmonCFBoolean class];
  falseStorage.isa = [TelmonCFBoolean class];
  objectLivesForever((__bridge id)(void*)&trueStorage);
  objectLivesForever((__bridge id)(void*)&falseStorage);
}

id copyValue(const simulated::Value& value) {
  return std::visit(
      [](const auto& content) -> id {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return [TelmonModelString newWithUTF8:content];
        } else if constexpr (std::is_same_v<T, double>) {
          TelmonCFNumber* number = [[TelmonCFNumber alloc] init];
          number->_value = content;
          return number;
        } else if constexpr (std::is_same_v<T, bool>) {
          return (__bridge id)(void*)(content ? &trueStorage : &falseStorage);
        } else if constexpr (std::is_same_v<T, simulated::ListValue>) {
          std::vector<id> items;
          for (const simulated::Value& item : content.items) items.push_back(copyValue(item));
          TelmonModelArray* array = [TelmonModelArray newWithItems:items];
          for (id item : items) [item release];  // the array holds them now
          return array;
        } else if constexpr (std::is_same_v<T, simulated::ElementId>) {
          return newElement(content.node);
        } else {
          return copyAxValue(content);
        }
      },
      value.content);
}

}  // namespace telmon::macos_model

namespace {

struct RunLoopState {
  TelmonRunLoop* loop = nil;
  // Each timer added, with its mode; the run loop holds a reference to each.
  std::vector<std::pair<std::string, TelmonRunLoopTimer*>> timers;
};

RunLoopState& runLoop() {
  static RunLoopState* const state = new RunLoopState;
  return *state;
}

TelmonRunLoopTimer* asTimer(CFRunLoopTimerRef ref, const char* call) {
  id object = asObject(ref, call);
  if (![object isKindOfClass:[TelmonRunLoopTimer class]]) contractBroken(std::string(call) + " was given no timer");
  return (TelmonRunLoopTimer*)object;
}

CFAbsoluteTime now() { return kModelEpoch + static_cast<double>(simulation().elapsedMicroseconds()) / 1e6; }

// Removes the timer from every mode; the run loop gives back its references.
void takeOffRunLoop(TelmonRunLoopTimer* timer) {
  auto& timers = runLoop().timers;
  std::vector<TelmonRunLoopTimer*> removed;
  std::erase_if(timers, [&](const auto& entry) {
    if (entry.second != timer) return false;
    removed.push_back(entry.second);
    return true;
  });
  for (TelmonRunLoopTimer* each : removed) [each release];
}

}  // namespace

namespace telmon::macos_model {
void resetRunLoop() {
  auto timers = std::exchange(runLoop().timers, {});
  for (auto& [mode, timer] : timers) [timer release];
}
}  // namespace telmon::macos_model

extern "C" {

CFTypeRef CFRetain(CFTypeRef cf) {
  [asObject(cf, "CFRetain") retain];
  return cf;
}

void CFRelease(CFTypeRef cf) { [asObject(cf, "CFRelease") release]; }

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  return [asObject(cf1, "CFEqual") isEqual:asObject(cf2, "CFEqual")] ? 1 : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  id object = asObject(cf, "CFGetTypeID");
  if ([object isKindOfClass:[NSString class]]) return kStringTypeID;
  if ([object isKindOfClass:[NSArray class]]) return kArrayTypeID;
  if ([object conformsToProtocol:@protocol(TelmonTyped)]) return [(id<TelmonTyped>)object telmonTypeID];
  return kOtherTypeID;
}

CFTypeID CFStringGetTypeID(void) { return kStringTypeID; }
CFTypeID CFArrayGetTypeID(void) { return kArrayTypeID; }
CFTypeID CFNumberGetTypeID(void) { return kNumberTypeID; }
CFTypeID CFBooleanGetTypeID(void) { return kBooleanTypeID; }

// Apple: NULL "if there was a problem creating the object", which for bytes
// that are not the encoding they claim is what happens.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
  if (encoding != kCFStringEncodingUTF8 || isExternalRepresentation) {
    contractBroken("CFStringCreateWithBytes: the model knows UTF-8 without a byte-order mark only");
  }
  if (numBytes < 0 || (numBytes > 0 && bytes == nullptr)) contractBroken("CFStringCreateWithBytes: no bytes");
  const std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(numBytes));
  const std::vector<std::uint16_t> units = telmon::platform::utf8ToUtf16(text);
  if (telmon::platform::utf16ToUtf8(units) != text) return nullptr;  // malformed UTF-8
  return (__bridge CFStringRef)[TelmonModelString newWithUnits:units.data() length:units.size()];
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (numChars > 0 && chars == nullptr)) contractBroken("CFStringCreateWithCharacters: no characters");
  return (__bridge CFStringRef)[TelmonModelString newWithUnits:chars length:static_cast<NSUInteger>(numChars)];
}

CFIndex CFStringGetLength(CFStringRef theString) {
  id object = asObject(theString, "CFStringGetLength");
  if (![object isKindOfClass:[NSString class]]) contractBroken("CFStringGetLength was given no string");
  return static_cast<CFIndex>([(NSString*)object length]);
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  NSString* string = (NSString*)asObject(theString, "CFStringGetCharacters");
  if (range.location < 0 || range.length < 0 ||
      static_cast<NSUInteger>(range.location + range.length) > [string length]) {
    contractBroken("CFStringGetCharacters: the range is outside the string");
  }
  [string getCharacters:buffer
                  range:NSMakeRange(static_cast<NSUInteger>(range.location), static_cast<NSUInteger>(range.length))];
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  id object = asObject(theArray, "CFArrayGetCount");
  if (![object isKindOfClass:[NSArray class]]) contractBroken("CFArrayGetCount was given no array");
  return static_cast<CFIndex>([(NSArray*)object count]);
}

// Apple: the value is not retained; it belongs to the array.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  NSArray* array = (NSArray*)asObject(theArray, "CFArrayGetValueAtIndex");
  if (idx < 0 || static_cast<NSUInteger>(idx) >= [array count]) {
    contractBroken("CFArrayGetValueAtIndex: the index is outside the array");
  }
  return (__bridge const void*)[array objectAtIndex:static_cast<NSUInteger>(idx)];
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) { return now(); }

// Apple: the current thread's run loop, created when first asked for; "Get"
// hands out no reference.
CFRunLoopRef CFRunLoopGetCurrent(void) {
  RunLoopState& state = runLoop();
  if (state.loop == nil) {
    state.loop = [[TelmonRunLoop alloc] init];
    objectLivesForever(state.loop);
  }
  return (__bridge CFRunLoopRef)state.loop;
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context) {
  if (context != nullptr) contractBroken("CFRunLoopTimerCreate: the model takes no timer context");
  TelmonRunLoopTimer* timer = [[TelmonRunLoopTimer alloc] init];
  timer->_fireDate = fireDate;
  timer->_interval = interval > 0 ? interval : 0;
  timer->_callout = callout;
  timer->_info = nullptr;
  timer->_valid = YES;
  return (__bridge CFRunLoopTimerRef)timer;
}

// Apple: the run loop retains the timer; a timer is in a mode at most once,
// and an invalidated one is not added.
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timerRef, CFRunLoopMode mode) {
  if ((__bridge id)rl != runLoop().loop) contractBroken("CFRunLoopAddTimer: not the current run loop");
  TelmonRunLoopTimer* timer = asTimer(timerRef, "CFRunLoopAddTimer");
  const std::string modeName = utf8Of((NSString*)asObject(mode, "CFRunLoopAddTimer"));
  if (!timer->_valid) return;
  for (const auto& [each, added] : runLoop().timers) {
    if (each == modeName && added == timer) return;
  }
  runLoop().timers.emplace_back(modeName, [timer retain]);
}

// Apple: removes the timer from every run loop mode, which releases it, and
// it never fires again.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timerRef) {
  TelmonRunLoopTimer* timer = asTimer(timerRef, "CFRunLoopTimerInvalidate");
  timer->_valid = NO;
  takeOffRunLoop(timer);
}

// Apple: with nothing in the mode, kCFRunLoopRunFinished at once; otherwise
// the loop runs for `seconds` (handling sources, firing the timers that come
// due) and answers kCFRunLoopRunTimedOut. A repeating timer that missed
// several firings fires once. The model's loop has timers and no sources.
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean) {
  const std::string modeName = utf8Of((NSString*)asObject(mode, "CFRunLoopRunInMode"));
  std::vector<TelmonRunLoopTimer*> inMode;
  for (const auto& [each, timer] : runLoop().timers) {
    if (each == modeName) inMode.push_back(timer);
  }
  if (inMode.empty()) return kCFRunLoopRunFinished;
  if (seconds > 0) simulation().pause(seconds);
  const CFAbsoluteTime current = now();
  for (TelmonRunLoopTimer* timer : inMode) {
    if (!timer->_valid || timer->_fireDate > current) continue;
    [timer retain];  // a callout may invalidate it
    if (timer->_callout != nullptr) timer->_callout((__bridge CFRunLoopTimerRef)timer, timer->_info);
    if (timer->_interval > 0) {
      timer->_fireDate += timer->_interval * (std::floor((current - timer->_fireDate) / timer->_interval) + 1);
    } else {
      CFRunLoopTimerInvalidate((__bridge CFRunLoopTimerRef)timer);
    }
    [timer release];
  }
  return kCFRunLoopRunTimedOut;
}

}  // extern "C"
