#!/usr/bin/env bash
# One launch of the real launcher against the stand-in Resolve, inside a
# headless desktop (run by scripts/run.sh through headless-session.sh):
#   demo-launch.sh BUILD_DIR [stand-in options...]
# Prints the command the stand-in received and ran, its windows now open, the
# launcher's exit status (an alert, if any, is read and dismissed with "OK"),
# and saves a screenshot under BUILD_DIR/demo/. Exits with the launcher's status.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
shift
probe="$build/tests/e2e/telmon-desktop-probe"
work="$(mktemp -d /tmp/telmon-demo.XXXXXX)"
resolve_pid=""
# Keeps the script's own status: the stand-in's end (143, from wait) is not the launch's.
cleanup() {
  local status=$?
  if [[ -n "$resolve_pid" ]]; then
    kill "$resolve_pid" 2>/dev/null || true
    wait "$resolve_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# A user whose Resolve has the plug-in installed in its per-user scripts folder.
home="$work/home/editor"
scripts="$home/.local/share/DaVinciResolve/Fusion/Scripts/Utility"
mkdir -p "$scripts"
cp "$here/fixtures/Telmon Captions.lua" "$scripts/"

"$build/tests/e2e/stand-in/resolve" --console-delay 300 --log "$work/resolve.log" "$@" &
resolve_pid=$!
echo "stand-in Resolve started (pid $resolve_pid); waiting for its menu bar on the accessibility bus..."
"$probe" wait-menu-bar "$resolve_pid" 15000 || echo "(it is not on the accessibility bus)"

echo "running: HOME=$home telmon-captions-launcher"
status=0
HOME="$home" "$build/telmon-captions-launcher" &
launcher_pid=$!
"$probe" answer-alerts "$launcher_pid" 60000 || true
wait "$launcher_pid" || status=$?

echo
echo "what the stand-in's Console received and ran:"
grep -E '^(received: |ran$|error: )' "$work/resolve.log" | sed 's/^/  /' || echo "  nothing"
echo "its windows now open:"
"$probe" windows "$resolve_pid" | sed 's/^/  /' || true
echo "the launcher exited with status $status"
mkdir -p "$build/demo"
screenshot="$build/demo/screenshot.png"
import -window root "$screenshot"
echo "screenshot: $screenshot"
exit "$status"
