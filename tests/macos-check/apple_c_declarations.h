// Core Foundation, Accessibility (HIServices) and Quartz event declarations,
// written from Apple's documented signatures: just what the macOS adapter
// calls. Shared by the compile check (through apple_declarations.h) and by the
// model of these frameworks that the adapter runs over in tests, so that the
// adapter and the model agree on every type. Foundation's headers (CGFloat)
// and apple_availability.h come first.

#pragma once

#include <stdbool.h>
#include <stdint.h>
#include <sys/types.h>

extern "C" {  // the check compiles Objective-C++ only

// ---- Core Foundation (every function here is from Mac OS X 10.0)

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef UInt16 UniChar;
typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;
typedef UInt32 CFStringEncoding;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;
typedef CFStringRef CFRunLoopMode;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

enum CFStringBuiltInEncodings : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFBooleanRef kCFBooleanTrue;

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFTypeID CFGetTypeID(CFTypeRef cf);

CFTypeID CFStringGetTypeID(void);
CFTypeID CFArrayGetTypeID(void);
CFTypeID CFNumberGetTypeID(void);
CFTypeID CFBooleanGetTypeID(void);

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFIndex CFStringGetLength(CFStringRef theString);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);

CFIndex CFArrayGetCount(CFArrayRef theArray);
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

// CFRunLoopRunInMode's answers, as Apple numbers them.
enum CFRunLoopRunResult : int32_t {
  kCFRunLoopRunFinished = 1,
  kCFRunLoopRunStopped = 2,
  kCFRunLoopRunTimedOut = 3,
  kCFRunLoopRunHandledSource = 4,
};

typedef struct CFRunLoopTimerContext CFRunLoopTimerContext;  // only ever passed as NULL
typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);
CFRunLoopRef CFRunLoopGetCurrent(void);
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                       CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
extern const CFRunLoopMode kCFRunLoopDefaultMode;
CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);

// ---- Accessibility (ApplicationServices / HIServices)

typedef const struct __AXUIElement* AXUIElementRef;
typedef const struct __AXValue* AXValueRef;
// Real enum types, as on a Mac, so that mixing them up with plain integers
// fails here as it would there.
enum AXError : int32_t { kAXErrorSuccess = 0 };
enum AXValueType : UInt32 { kAXValueTypeCGSize TELMON_MACOS_10_11 = 2 };

Boolean AXIsProcessTrusted(void) TELMON_MACOS_10_4;
AXUIElementRef AXUIElementCreateApplication(pid_t pid) TELMON_MACOS_10_2;
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value)
    TELMON_MACOS_10_2;
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action) TELMON_MACOS_10_2;
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef value)
    TELMON_MACOS_10_2;
CFTypeID AXUIElementGetTypeID(void) TELMON_MACOS_10_2;
CFTypeID AXValueGetTypeID(void) TELMON_MACOS_10_3;
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr) TELMON_MACOS_10_3;

// ---- Quartz (CoreGraphics)

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventSource* CGEventSourceRef;
typedef uint16_t CGKeyCode;

struct CGSize {
  CGFloat width;
  CGFloat height;
};
typedef struct CGSize CGSize;

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown) TELMON_MACOS_10_4;
void CGEventPostToPid(pid_t pid, CGEventRef event) TELMON_MACOS_10_11;

}  // extern "C"
