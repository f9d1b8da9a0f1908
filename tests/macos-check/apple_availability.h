// Apple's availability marks for the declarations of tests/macos-check/ (see
// apple_declarations.h): a declaration Apple introduced after the deployment
// target is unusable, as it would be on a Mac. Used by the compile check and
// by the model of Apple's frameworks the adapter runs over in tests.

#pragma once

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
