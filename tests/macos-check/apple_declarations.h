// For the Linux compile check of the macOS adapter ONLY
// (scripts/check-macos-adapter.sh force-includes it). Never used in a build.
//
// GNUstep provides Foundation and AppKit but none of Core Foundation,
// Accessibility or Quartz events. This header declares just what the adapter
// calls from those, written from Apple's documented signatures, plus the few
// AppKit/Foundation methods GNUstep lacks, so that the adapter's real code is
// type-checked here. Anything the adapter starts to use that is missing below
// fails the check, which is the point.
//
// WHAT A GREEN CHECK DOES NOT PROVE. It is a syntax-only compile for Linux,
// with GCC's Objective-C runtime, against GNUstep's headers and the
// declarations below; a build on a Mac can still fail, or behave otherwise:
// - Availability and deprecation of AppKit and Foundation. GNUstep's
//   declarations carry none of Apple's: a call Apple deprecated at or before
//   the deployment target passes here and fails the Mac build under -Werror
//   (-Wdeprecated-declarations); one introduced after it passes here and fails
//   there (-Wunguarded-availability-new). GNUstep's NSAnyEventMask, for one,
//   compiles here although Apple deprecated it in macOS 10.12. Only the
//   declarations in this header carry Apple's availability (TELMON_MACOS_*
//   below); clang honours macOS availability only when it compiles for macOS.
// - @available. The marks below make a newer declaration unusable outright, so
//   a call guarded by @available fails here although it is right on a Mac.
// - Types GNUstep declares otherwise. Most of its enums are plain integers
//   where Apple's are fixed-type enums (NS_ENUM, NS_OPTIONS) that C++ will not
//   convert from an integer; only NSApplicationActivationPolicy is made
//   Apple's kind here. Its -nextEventMatchingMask: takes an NSUInteger where
//   Apple's takes an NSEventMask. Methods GNUstep has and Apple lacks pass.
// - Everything after compiling: linking (a misspelt function below, a missing
//   framework), Objective-C and Core Foundation ownership beyond what the
//   types say, and every behaviour at run time (the run loop, activation,
//   Accessibility, the alert). The declarations below are checked against
//   nothing but the adapter: a mistake in one is invisible here.
// - The Mac's target: arm64 and macOS-only preprocessor branches (__APPLE__,
//   __arm64__) are not compiled here.

#ifndef TELMON_APPLE_DECLARATIONS_PROVIDED
#define TELMON_APPLE_DECLARATIONS_PROVIDED 1

// ---- Apple's availability, as far as this check can enforce it
//
// TELMON_MACOS_x_y marks a declaration Apple introduced in macOS x.y. It is
// nothing when x.y is at or before the deployment target the check script
// passes (TELMON_CHECK_MACOS_TARGET, major * 10000 + minor * 100, read from
// CMakeLists.txt), and "unavailable" when after it, so that a use fails here
// as it would on a Mac. Add a version when a new declaration needs one.
// Nothing declared here is deprecated at the target; a declaration that is
// gets a plain __attribute__((deprecated)), which clang applies everywhere.

#ifndef TELMON_CHECK_MACOS_TARGET
#error "define TELMON_CHECK_MACOS_TARGET, the deployment target as major * 10000 + minor * 100 (the check script does)"
#endif

#define TELMON_AFTER_TARGET(version) \
  __attribute__((unavailable("introduced in macOS " version ", after the deployment target")))

#if TELMON_CHECK_MACOS_TARGET >= 100200
#define TELMON_MACOS_10_2
#else
#define TELMON_MACOS_10_2 TELMON_AFTER_TARGET("10.2")
#endif
#if TELMON_CHECK_MACOS_TARGET >= 100300
#define TELMON_MACOS_10_3
#else
#define TELMON_MACOS_10_3 TELMON_AFTER_TARGET("10.3")
#endif
#if TELMON_CHECK_MACOS_TARGET >= 100400
#define TELMON_MACOS_10_4
#else
#define TELMON_MACOS_10_4 TELMON_AFTER_TARGET("10.4")
#endif
#if TELMON_CHECK_MACOS_TARGET >= 100600
#define TELMON_MACOS_10_6
#else
#define TELMON_MACOS_10_6 TELMON_AFTER_TARGET("10.6")
#endif
#if TELMON_CHECK_MACOS_TARGET >= 101100
#define TELMON_MACOS_10_11
#else
#define TELMON_MACOS_10_11 TELMON_AFTER_TARGET("10.11")
#endif
#if TELMON_CHECK_MACOS_TARGET >= 101200
#define TELMON_MACOS_10_12
#else
#define TELMON_MACOS_10_12 TELMON_AFTER_TARGET("10.12")
#endif

// ---- GNUstep's AppKit and Foundation, with Apple's activation policy
//
// GNUstep declares NSApplicationActivationPolicy as a plain NSInteger beside
// an unnamed enum; Apple's is a fixed-type enum (NS_ENUM), which C++ does not
// make from a plain integer. GNUstep's names are moved aside while its headers
// are read, and Apple's kind is declared after them.
#define NSApplicationActivationPolicy GSApplicationActivationPolicy
#define NSApplicationActivationPolicyRegular GSApplicationActivationPolicyRegular
#define NSApplicationActivationPolicyAccessory GSApplicationActivationPolicyAccessory
#define NSApplicationActivationPolicyProhibited GSApplicationActivationPolicyProhibited

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#undef NSApplicationActivationPolicy
#undef NSApplicationActivationPolicyRegular
#undef NSApplicationActivationPolicyAccessory
#undef NSApplicationActivationPolicyProhibited

enum NSApplicationActivationPolicy : NSInteger {
  NSApplicationActivationPolicyRegular = 0,
  NSApplicationActivationPolicyAccessory = 1,
  NSApplicationActivationPolicyProhibited = 2,
};

// Apple's name for "any event" (GNUstep has only NSAnyEventMask, which Apple
// deprecated when it introduced this one).
enum : NSEventMask { NSEventMaskAny TELMON_MACOS_10_12 = ~0ULL };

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

// ---- AppKit and Foundation methods GNUstep lacks, or has without Apple's availability

@interface NSApplication (TelmonCompileCheck)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy TELMON_MACOS_10_6;
@end

@interface NSWorkspace (TelmonCompileCheck)
@property(readonly, copy) NSArray* runningApplications TELMON_MACOS_10_6;
@end

@interface NSFileManager (TelmonCompileCheck)
@property(readonly, copy) NSURL* homeDirectoryForCurrentUser TELMON_MACOS_10_12;
@end

#endif  // TELMON_APPLE_DECLARATIONS_PROVIDED
