#!/usr/bin/env bash
# The Windows build, cross-built here with MinGW-w64 and run under Wine:
# configures build-windows/ with cmake/toolchain-mingw-w64.cmake (Debug with
# line tables only, warnings as errors), builds it, and inside one Wine session
# (scripts/wine-session.sh: Xvfb, a persistent wineserver) runs
#  - the launcher's version probe (the line and status 0);
#  - the Windows package (scripts/check-windows-package.sh): the launcher's
#    version resource and manifest, the MSI's tables, and the MSI installed,
#    reinstalled, upgraded and removed in the session's prefix;
#  - every example scenario through the Windows launcher, which must end with
#    the same status, output and journal as the Linux launcher of the host
#    build (TELMON_HOST_LAUNCHER, default build-test's, which scripts/test.sh
#    builds first);
#  - the Windows build's tests (ctest): the core's unit tests and the Win32
#    side end to end.
#   scripts/check-windows.sh [--build-only | --test-only]
# builds and tests, only builds, or only tests what is built (scripts/test.sh
# builds while its other steps run, and tests later).
# Needs g++-mingw-w64-x86-64-posix, wine64, googletest (GoogleTest's sources),
# xvfb, wixl (the MSI) and msitools (msiinfo); installs nothing. Exits non-zero on the first failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows"
host_launcher="${TELMON_HOST_LAUNCHER:-$root/build-test/telmon-captions-launcher}"

fail() {
  echo "Windows build check: FAILED: $*" >&2
  exit 1
}

launcher="$build/telmon-captions-launcher.exe"
# Wine's standard streams end lines with CR LF (text mode); the journals are compared line by line.
unix_lines() { tr -d '\r'; }

run_inside_session() {
  local version
  version="$("$root/scripts/wine-run.sh" "$launcher" --check | unix_lines)" || fail "--check exited with $?"
  [[ "$version" == "Telmon Captions native launcher 1.2.1" ]] || fail "--check printed: $version"
  echo "Windows launcher --check: $version"

  # Before anything else runs in the prefix: it compares drive C: and the
  # registry before and after.
  "$root/scripts/check-windows-package.sh" "$build" || fail "the Windows package"

  local scenario name windows_status linux_status
  local scratch="$build/example-runs"
  mkdir -p "$scratch"
  for scenario in "$root"/examples/*.json; do
    name="$(basename "$scenario")"
    windows_status=0
    TELMON_SIMULATED_DESKTOP="$scenario" "$root/scripts/wine-run.sh" "$launcher" >"$scratch/windows.out" \
      2>"$scratch/windows.err" || windows_status=$?
    linux_status=0
    TELMON_SIMULATED_DESKTOP="$scenario" "$host_launcher" >"$scratch/linux.out" 2>"$scratch/linux.err" ||
      linux_status=$?
    ((windows_status == linux_status)) || fail "$name: status $windows_status on Windows, $linux_status on Linux"
    unix_lines <"$scratch/windows.out" | cmp -s - "$scratch/linux.out" || fail "$name: standard output differs"
    unix_lines <"$scratch/windows.err" | diff -u "$scratch/linux.err" - >&2 || fail "$name: the journal differs"
    echo "example $name: status $windows_status and journal as on Linux"
  done

  ctest --test-dir "$build" --output-on-failure -j2 || fail "the Windows build's tests"
}

mode="${1:-}"
case "$mode" in
  --inside-session) run_inside_session; exit 0 ;;
  "" | --build-only | --test-only) ;;
  *) echo "usage: $0 [--build-only | --test-only]" >&2; exit 2 ;;
esac
if [[ "$mode" != --test-only ]]; then
  started=$SECONDS
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTELMON_WERROR=ON >/dev/null
  cmake --build "$build" -j2
  echo "Windows build: built in $((SECONDS - started)) s"
  [[ "$mode" == --build-only ]] && exit 0
fi
[[ -x "$launcher" ]] || fail "no Windows launcher at $launcher (build it first: $0 --build-only)"
[[ -x "$host_launcher" ]] ||
  fail "no Linux launcher at $host_launcher to compare with (build it first, or set TELMON_HOST_LAUNCHER)"

"$root/scripts/wine-session.sh" "${BASH_SOURCE[0]}" --inside-session
echo "Windows build check: passed"
