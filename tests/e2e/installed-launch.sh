#!/usr/bin/env bash
# One failing launch of an installed launcher against the stand-in Resolve,
# inside a headless desktop (run by scripts/check-linux-package.sh through
# headless-session.sh):
#   installed-launch.sh LAUNCHER E2E_BUILD_DIR
# The user's home has no plug-in script, so the launch opens the Console and
# then fails with the not-installed sentence. The launch runs in the installed
# desktop module (nothing of it stands beside the launcher, so only the one in
# the installed private folder can have opened the Console), and the sentence
# must arrive as a dialog on the accessibility bus (read and dismissed with
# "OK" by the probe), which only the installed alert library can show: nothing
# may fall back to standard error. Exits non-zero on any difference.
set -euo pipefail
(($# == 2)) || { echo "usage: $0 LAUNCHER E2E_BUILD_DIR" >&2; exit 2; }
launcher="$1"
probe="$2/tests/e2e/telmon-desktop-probe"
resolve="$2/tests/e2e/stand-in/resolve"
not_installed="Telmon Captions is not installed. Run the installer first."
for library in libtelmon-linux-desktop.so libtelmon-gtk-alert.so; do
  [[ ! -e "$(dirname "$launcher")/$library" ]] || { echo "installed-launch: $library stands beside $launcher" >&2; exit 1; }
done

work="$(mktemp -d /tmp/telmon-installed-launch.XXXXXX)"
resolve_pid="" launcher_pid=""
cleanup() {
  local status=$?
  local pid
  for pid in "$launcher_pid" "$resolve_pid"; do
    [[ -n "$pid" ]] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "installed-launch: $*" >&2
  for file in launcher.out launcher.err alerts resolve.log; do
    [[ -s "$work/$file" ]] && sed "s|^|  $file: |" "$work/$file" >&2
  done
  exit 1
}

# A user without the plug-in script in Resolve's per-user scripts folder.
home="$work/home/editor"
mkdir -p "$home"

"$resolve" --console-delay 100 --log "$work/resolve.log" &
resolve_pid=$!
"$probe" wait-menu-bar "$resolve_pid" 15000 || fail "the stand-in's menu bar never came on the bus"

status=0
HOME="$home" "$launcher" >"$work/launcher.out" 2>"$work/launcher.err" &
launcher_pid=$!
"$probe" answer-alerts "$launcher_pid" 60000 >"$work/alerts" || fail "the launcher did not end within 60 s"
wait "$launcher_pid" || status=$?
launcher_pid=""

((status == 1)) || fail "the launcher exited with status $status, not 1"
grep -qxF "  $not_installed" "$work/alerts" || fail "no dialog with the not-installed sentence was read on the bus"
[[ ! -s "$work/launcher.err" ]] || fail "the alert went to standard error: a private library was not found"
[[ ! -s "$work/launcher.out" ]] || fail "the launcher wrote to standard output"
grep -qx "console shown" "$work/resolve.log" || fail "the launcher did not open the stand-in's Console"
! grep -q "^received: " "$work/resolve.log" || fail "the stand-in's Console received a command"
echo "installed launcher against the stand-in: the launch ran in the installed desktop module, the not-installed alert shown and read on the bus, status 1"
