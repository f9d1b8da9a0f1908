#!/usr/bin/env bash
# The Windows build, cross-built here with MinGW-w64 and run under Wine:
# configures build-windows/ with cmake/toolchain-mingw-w64.cmake (Debug with
# line tables only, warnings as errors) and builds it, and the package as it
# is shipped in build-windows-release/ (Release, stripped: the launcher and
# TelmonCaptions.msi only); inside one Wine session (scripts/wine-session.sh:
# Xvfb, a persistent wineserver) runs
#  - both launchers linked for the GUI subsystem (no console window);
#  - the launcher's version probe (the line and status 0) through a pipe, and
#    from Wine's console (Wine started on a terminal of script(1)): started
#    there by cmd, which Wine attaches to the console, and by `start /wait`,
#    which hands it no standard handle, as Windows starts a GUI program from
#    a console: the line must reach the console's screen; and a failing
#    launch's status and journal (standard error) there as on Linux;
#  - the Windows package (scripts/check-windows-package.sh): the launchers'
#    version resource, manifest and icon, the MSIs' tables and files, and the
#    shipped MSI and the test build's installed, reinstalled, upgraded and
#    removed in the session's prefix;
#  - every example scenario through the Windows launcher, which must end with
#    the same status, output and journal as the Linux launcher of the host
#    build (TELMON_HOST_LAUNCHER, default build-test's, which scripts/test.sh
#    builds first);
#  - the Windows build's tests (ctest): the core's unit tests and the Win32
#    side end to end;
# then publishes the shipped MSI, checked, as dist/TelmonCaptions-VERSION.msi.
#   scripts/check-windows.sh [--build-only | --test-only]
# builds and tests, only builds, or only tests what is built (scripts/test.sh
# builds while its other steps run, and tests later).
# Needs g++-mingw-w64-x86-64-posix, wine64, googletest (GoogleTest's sources),
# xvfb, wixl and msitools (the MSI), librsvg2-bin and icoutils (the icon), and
# util-linux's script; installs nothing. Exits non-zero on the first failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows"
release="$root/build-windows-release"
host_launcher="${TELMON_HOST_LAUNCHER:-$root/build-test/telmon-captions-launcher}"

fail() {
  echo "Windows build check: FAILED: $*" >&2
  exit 1
}

launcher="$build/telmon-captions-launcher.exe"
shipped_launcher="$release/telmon-captions-launcher.exe"
version_line="Telmon Captions native launcher 1.2.1"
scratch="$build/example-runs"
# Wine's standard streams end lines with CR LF (text mode); the journals are compared line by line.
unix_lines() { tr -d '\r'; }

# on_console COMMAND...: runs the Windows COMMAND from Wine's console and
# writes what the console showed to standard output; its status is the
# command's. On a terminal (script(1)'s, wide enough for a journal's line),
# Wine gives the program a console of its own, whose screen conhost draws on
# the terminal: the escape sequences are undone here, a move right being blanks.
on_console() {
  local command status=0
  printf -v command '%q ' "$root/scripts/wine-run.sh" "$@"
  timeout 120 script --quiet --return --command "stty cols 1000 rows 100; $command" /dev/null \
    </dev/null >"$scratch/console.raw" || status=$?
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r//g' "$scratch/console.raw"
  return "$status"
}

check_console() {
  local exe shown status starter
  exe="Z:${launcher//\//\\}"
  # Wine attaches a GUI program that cmd starts to cmd's console (Windows does
  # not); `start /wait` hands it no standard handle and no console, as
  # Windows starts a GUI program from a console: it attaches to its parent's.
  for starter in "cmd /c" "cmd /c start /wait"; do
    status=0
    # shellcheck disable=SC2086  # the starter's words
    shown="$(on_console $starter "$exe" --check)" || status=$?
    [[ "$status" == 0 && "$shown" == "$version_line" ]] ||
      fail "--check started by $starter from a console: status $status, the console showed: $shown"
  done
  echo "Windows launcher --check from a console (started by cmd, and by start /wait): $version_line"
  # A failing launch from a console: its status, and its journal (standard
  # error) on the console, as the Linux launcher writes them.
  local scenario="$root/examples/resolve-not-running.json" linux_status=0
  status=0
  TELMON_SIMULATED_DESKTOP="$scenario" on_console cmd /c start /wait "$exe" >"$scratch/console.txt" || status=$?
  TELMON_SIMULATED_DESKTOP="$scenario" "$host_launcher" >"$scratch/linux.out" 2>"$scratch/linux.err" ||
    linux_status=$?
  ((status == linux_status && status != 0)) || fail "from a console: status $status on Windows, $linux_status on Linux"
  cat "$scratch/linux.out" "$scratch/linux.err" | diff -u - "$scratch/console.txt" >&2 ||
    fail "from a console: the output and journal differ from the Linux launcher's"
  echo "Windows launcher from a console, $(basename "$scenario"): status $status and journal as on Linux"
}

run_inside_session() {
  mkdir -p "$scratch"
  local exe subsystem
  for exe in "$launcher" "$shipped_launcher"; do
    subsystem="$(x86_64-w64-mingw32-objdump --private-headers "$exe" | grep '^Subsystem')"
    [[ "$subsystem" =~ ^Subsystem[[:space:]]+00000002[[:space:]] ]] ||
      fail "$exe is not linked for the GUI subsystem: $subsystem"
  done
  echo "Windows launchers: GUI subsystem (2), no console window"

  local version
  version="$("$root/scripts/wine-run.sh" "$launcher" --check | unix_lines)" || fail "--check exited with $?"
  [[ "$version" == "$version_line" ]] || fail "--check printed: $version"
  echo "Windows launcher --check through a pipe: $version"
  check_console

  # Before anything else runs in the prefix: it compares drive C: and the
  # registry before and after.
  "$root/scripts/check-windows-package.sh" "$build" "$release" || fail "the Windows package"

  local scenario name windows_status linux_status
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

# The shipped MSI, as a release publishes it, once checked.
publish() {
  local version published
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")"
  published="$root/dist/TelmonCaptions-$version.msi"
  mkdir -p "$root/dist"
  cp "$release/TelmonCaptions.msi" "$published.part"
  mv "$published.part" "$published"
  echo "Windows package: $published ($(stat -c %s "$published") bytes)"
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
  # What is shipped: the launcher (stripped, by the toolchain's Release flags)
  # and its MSI, nothing else of the build.
  started=$SECONDS
  cmake -S "$root" -B "$release" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTELMON_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$release" -j2 --target telmon_msi
  echo "Windows Release build (the shipped launcher and MSI): built in $((SECONDS - started)) s"
  [[ "$mode" == --build-only ]] && exit 0
fi
[[ -x "$launcher" ]] || fail "no Windows launcher at $launcher (build it first: $0 --build-only)"
[[ -f "$release/TelmonCaptions.msi" ]] || fail "no shipped MSI in $release (build it first: $0 --build-only)"
[[ -x "$host_launcher" ]] ||
  fail "no Linux launcher at $host_launcher to compare with (build it first, or set TELMON_HOST_LAUNCHER)"

"$root/scripts/wine-session.sh" "${BASH_SOURCE[0]}" --inside-session
publish
echo "Windows build check: passed"
