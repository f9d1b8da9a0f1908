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

#include "apple_availability.h"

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

#include "apple_c_declarations.h"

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
