// For the Linux compile check of the macOS adapter ONLY
// (scripts/check-macos-adapter.sh force-includes it). Never used in a build.
//
// GNUstep provides Foundation and AppKit but none of Core Foundation,
// Accessibility or Quartz events. This header declares just what the adapter
// calls from those, written from Apple's documented signatures, plus the few
// AppKit/Foundation methods GNUstep lacks, so that the adapter's real code is
// type-checked here. Anything the adapter starts to use that is missing below
// fails the check, which is the point.

#ifndef TELMON_APPLE_DECLARATIONS_PROVIDED
#define TELMON_APPLE_DECLARATIONS_PROVIDED 1

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#include <stdbool.h>
#include <stdint.h>
#include <sys/types.h>

extern "C" {  // the check compiles Objective-C++ only

// ---- Core Foundation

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

typedef struct CFRunLoopTimerContext CFRunLoopTimerContext;  // only ever passed as NULL
typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);
CFRunLoopRef CFRunLoopGetCurrent(void);
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                       CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);

// ---- Accessibility (ApplicationServices / HIServices)

typedef const struct __AXUIElement* AXUIElementRef;
typedef const struct __AXValue* AXValueRef;
// Real enum types, as on a Mac, so that mixing them up with plain integers
// fails here as it would there.
enum AXError : int32_t { kAXErrorSuccess = 0 };
enum AXValueType : UInt32 { kAXValueTypeCGSize = 2 };

Boolean AXIsProcessTrusted(void);
AXUIElementRef AXUIElementCreateApplication(pid_t pid);
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value);
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action);
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef value);
CFTypeID AXUIElementGetTypeID(void);
CFTypeID AXValueGetTypeID(void);
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr);

// ---- Quartz (CoreGraphics)

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventSource* CGEventSourceRef;
typedef uint16_t CGKeyCode;

struct CGSize {
  CGFloat width;
  CGFloat height;
};
typedef struct CGSize CGSize;

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
void CGEventPostToPid(pid_t pid, CGEventRef event);

}  // extern "C"

// ---- AppKit and Foundation methods GNUstep does not have

@interface NSApplication (TelmonCompileCheck)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@end

@interface NSWorkspace (TelmonCompileCheck)
@property(readonly, copy) NSArray* runningApplications;
@end

@interface NSFileManager (TelmonCompileCheck)
@property(readonly, copy) NSURL* homeDirectoryForCurrentUser;
@end

#endif  // TELMON_APPLE_DECLARATIONS_PROVIDED
