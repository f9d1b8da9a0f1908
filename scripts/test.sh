#!/usr/bin/env bash
# Builds everything and runs every check: the unit and scenario tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, whole launches of the real
# launcher against the stand-in Resolve on headless desktops (with and without
# a window manager), a Release build with the same warnings as errors, the
# Linux packages as a release publishes them (dist/: built against Debian 11,
# checked by each system's tools, installed here and on Debian 11), the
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
# The same at a lower priority (CPU-bound steps beside tests that wait).
step_niced() {
  local started=$SECONDS
  nice -n 10 "$@"
  echo "test.sh: $(basename "$1") ${2:-} took $((SECONDS - started)) s" >&2
}
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev qt6-base-dev qt6-wayland \
  xvfb at-spi2-core dbus-daemon dbus-bin x11-utils openbox \
  libluajit-5.1-dev clang libclang-rt-14-dev libgnustep-gui-dev gnustep-make libc++-dev libc++abi-dev \
  dpkg-dev desktop-file-utils imagemagick librsvg2-bin icnsutils mutter xwayland sway \
  g++-mingw-w64-x86-64-posix wine64 googletest libwine-dev python3 wixl msitools \
  mmdebstrap debian-archive-keyring rpm rpmlint lintian appstream icoutils
# The Windows cross build compiles from the start, at a lower priority, in the
# time the Linux steps leave a core idle (links, each fuzzer on one core, the
# package check mostly waiting); once the host launcher is built (it compares
# the examples with it), its tests under Wine follow in the same job. Its own
# process group, so that an early exit here stops all of it.
windows_log="$(mktemp /tmp/telmon-windows.XXXXXX)"
e2e_log="$(mktemp /tmp/telmon-e2e.XXXXXX)"
host_built="$windows_log.host-built"
roots_log="$(mktemp /tmp/telmon-roots.XXXXXX)"
jobs_started=()
stop_jobs() {
  local job
  for job in "${jobs_started[@]}"; do kill -- -"$job" 2>/dev/null || true; done
  rm -f "$windows_log" "$e2e_log" "$host_built" "$roots_log"
}
trap stop_jobs EXIT
setsid nice -n 10 bash -c 'set -euo pipefail
  started=$SECONDS
  "$1" --build-only
  echo "built in $((SECONDS - started)) s"
  until [[ -e "$2" ]]; do sleep 1; done
  started=$SECONDS
  "$1" --test-only
  echo "tested under Wine in $((SECONDS - started)) s"' \
  windows "$root/scripts/check-windows.sh" "$host_built" >"$windows_log" 2>&1 &
windows_job=$!
jobs_started+=("$windows_job")
# The Debian 11 roots the Linux packages are built against and installed
# into: downloads, made while the builds below compile.
setsid nice -n 10 bash -c '"$1" build "$2/build-floor-sysroot" && "$1" bare "$2/build-debian11-root"' \
  roots "$root/scripts/make-debian11-root.sh" "$root" >"$roots_log" 2>&1 &
roots_job=$!
jobs_started+=("$roots_job")
# Line tables only (-g1): the sanitizers' reports keep their files and lines,
# and the build is a tenth lighter than with full debug information.
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTELMON_SANITIZE=ON \
  -DTELMON_WERROR=ON -DTELMON_E2E=ON -DTELMON_MACOS_MODEL=ON
step cmake --build "$root/build-test" -j2
touch "$host_built"
# The end-to-end tests spend most of their time waiting for the desktop: they
# start as soon as the test build is done and run beside the steps below, three
# sessions at once (root's, those of the user telmon-e2e and those of
# telmon-faults), at the normal priority; the CPU-bound steps below run at a
# lower one, so that a desktop under test is never starved.
setsid ctest --test-dir "$root/build-test" -L e2e -j3 --output-on-failure >"$e2e_log" 2>&1 &
e2e_job=$!
jobs_started+=("$e2e_job")
# Release, as a user or packager builds it (without the tests, as the README's
# install does): the optimiser warns of more, and every warning is an error
# here too. The tests run above's build; the package check uses this one.
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DTELMON_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
step_niced cmake --build "$root/build-release" -j2
# The shipped Linux binaries (built for glibc 2.28 and later) and the .deb
# and .rpm made of them, in dist/, checked with lintian and rpmlint.
if ! wait "$roots_job"; then
  cat "$roots_log" >&2
  echo "test.sh: the Debian 11 roots could not be made" >&2
  exit 1
fi
step_niced "$root/scripts/build-linux-packages.sh"
step_niced "$root/scripts/check-macos-adapter.sh"
step_niced "$root/scripts/check-libcxx-core.sh"
step_niced "$root/scripts/fuzz.sh"
# The scenario loader fuzzed on its own: a fixed number of files.
step_niced "$root/scripts/fuzz-scenario.sh"
# The AT-SPI answers the Linux desktop reads, fuzzed on their own: a fixed number of messages.
step_niced "$root/scripts/fuzz-atspi-answers.sh"
# Other processes' environments the Linux desktop reads, fuzzed on their own.
step_niced "$root/scripts/fuzz-process-environment.sh"
# The unit and scenario tests, in the time the desktops leave idle. Three at a
# time on two cores: many of them wait for processes they start.
step_niced ctest --test-dir "$root/build-test" -LE e2e -j3 --output-on-failure
# The Windows launcher, cross-built with MinGW, under Wine: compared with the
# Linux launcher built above on the examples, its tests, the Win32 side.
waited=$SECONDS
if ! wait "$windows_job"; then
  cat "$windows_log" >&2
  echo "test.sh: the Windows build or its tests failed" >&2
  exit 1
fi
echo "test.sh: Windows: $(grep -E '^(built|tested) ' "$windows_log" | paste -sd ';' -); waited for it $((SECONDS - waited)) s" >&2
waited=$SECONDS
e2e_status=0
wait "$e2e_job" || e2e_status=$?
cat "$e2e_log"
echo "test.sh: the end-to-end tests; waited for them $((SECONDS - waited)) s" >&2
((e2e_status == 0)) || { echo "test.sh: the end-to-end tests failed" >&2; exit 1; }
# After the end-to-end tests: it starts a stand-in Resolve of root's, which
# their launchers would otherwise see. The .deb installed here and into a
# Debian 11 root.
step "$root/scripts/check-linux-package.sh"
# What a release publishes, every package in dist/ (the Linux packages and the
# Windows one are left there by two jobs that run side by side).
for published in "$root"/dist/telmon-captions_*.deb "$root"/dist/telmon-captions-*.rpm \
  "$root"/dist/TelmonCaptions-*.msi; do
  [[ -f "$published" ]] || { echo "test.sh: dist/ lacks $(basename "$published")" >&2; exit 1; }
done
echo "test.sh: dist/ holds $(cd "$root/dist" && ls | paste -sd ' ' -)" >&2
