#!/usr/bin/env bash
# Builds everything and runs every check: the unit and scenario tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, whole launches of the real
# launcher against the stand-in Resolve on headless desktops (with and without
# a window manager), a Release build with the same warnings as errors, the
# compile checks of the macOS adapter and of the core against libc++, and
# bounded runs of the fuzzers (a fixed number of inputs each), and the
# Windows build, cross-built with MinGW-w64 and run under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Each step says how long it took, so that a slow one shows.
step() {
  local started=$SECONDS
  "$@"
  echo "test.sh: $(basename "$1") ${2:-} took $((SECONDS - started)) s" >&2
}
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev qt6-base-dev \
  xvfb at-spi2-core dbus-daemon dbus-bin x11-utils openbox \
  libluajit-5.1-dev clang libclang-rt-14-dev libgnustep-gui-dev gnustep-make libc++-dev libc++abi-dev \
  dpkg-dev desktop-file-utils imagemagick mutter xwayland sway \
  g++-mingw-w64-x86-64-posix wine64 googletest libwine-dev python3 wixl msitools
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DTELMON_SANITIZE=ON -DTELMON_WERROR=ON \
  -DTELMON_E2E=ON -DTELMON_MACOS_MODEL=ON
step cmake --build "$root/build-test" -j2
# The Windows cross build compiles meanwhile, at a lower priority, in the time
# the steps below leave a core idle (each fuzzer runs on one, the package
# check mostly waits); its tests run after them. Its own process group, so
# that an early exit here stops all of it.
windows_log="$(mktemp /tmp/telmon-windows-build.XXXXXX)"
setsid nice -n 10 "$root/scripts/check-windows.sh" --build-only >"$windows_log" 2>&1 &
windows_build=$!
trap 'kill -- -"$windows_build" 2>/dev/null || true; rm -f "$windows_log"' EXIT
# Release, as a user or packager builds it (without the tests, as the README's
# install does): the optimiser warns of more, and every warning is an error
# here too. The tests run above's build; the package check uses this one.
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DTELMON_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
step cmake --build "$root/build-release" -j2
step "$root/scripts/check-linux-package.sh"
step "$root/scripts/check-macos-adapter.sh"
step "$root/scripts/check-libcxx-core.sh"
step "$root/scripts/fuzz.sh"
# The scenario loader fuzzed on its own: a fixed number of files.
step "$root/scripts/fuzz-scenario.sh"
# The AT-SPI answers the Linux desktop reads, fuzzed on their own: a fixed number of messages.
step "$root/scripts/fuzz-atspi-answers.sh"
# The Windows launcher, cross-built with MinGW, under Wine: compared with the
# Linux launcher built above on the examples, its tests, the Win32 side.
waited=$SECONDS
if ! wait "$windows_build"; then
  cat "$windows_log" >&2
  echo "test.sh: the Windows build failed" >&2
  exit 1
fi
echo "test.sh: $(tail -n 1 "$windows_log"); waited for it $((SECONDS - waited)) s" >&2
step "$root/scripts/check-windows.sh" --test-only
# Last, so that its summary closes the output. Three at a time on two cores:
# the end-to-end tests spend most of their time waiting for the desktop (two
# of their sessions at once: root's, and those of the user telmon-e2e), and
# so do many of the others (processes started and waited for).
ctest --test-dir "$root/build-test" -j3 --output-on-failure
