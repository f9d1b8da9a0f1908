#pragma once
// The Apple frameworks the macOS adapter is built on, in one place.
//
// Foundation and AppKit also exist as GNUstep headers, so the Linux compile
// check (scripts/check-macos-adapter.sh) reads these includes as they are.
// The other frameworks exist only on a Mac; the check force-includes its own
// declarations of what the adapter uses from them, and that header defines
// TELMON_APPLE_DECLARATIONS_PROVIDED so the includes below are skipped there.

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#ifndef TELMON_APPLE_DECLARATIONS_PROVIDED
#import <ApplicationServices/ApplicationServices.h>
#import <CoreFoundation/CoreFoundation.h>
#import <CoreGraphics/CoreGraphics.h>
#endif

// Every Objective-C object the adapter owns is released by hand or through a
// CFHandle; under ARC those releases would be wrong, so refuse to build.
#if __has_feature(objc_arc)
#error "The macOS adapter uses manual retain/release: compile it with -fno-objc-arc."
#endif
