#!/usr/bin/env bash
# Runs a command inside a Wine session of its own and returns its status:
#   scripts/wine-session.sh COMMAND [ARGUMENTS...]
#
# The session: an Xvfb screen on a display Xvfb picks itself (-displayfd) for
# Wine's X11 driver (without one, windows cannot be made and MessageBoxW
# fails at once), and a persistent wineserver for the build's Wine prefix
# (scripts/wine-run.sh's), so that each Wine start inside costs a fraction of
# a second instead of a server's start. Wine's own services come up ahead,
# with no output of the command held open by them (ctest would wait for them
# to close its pipes). Everything started here is ended on every path.
# Inside a session already (TELMON_WINE_SESSION set) the command just runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
(($#)) || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }
[[ -n "${TELMON_WINE_SESSION:-}" ]] && exec "$@"

export WINEPREFIX="${TELMON_WINEPREFIX:-$root/build-windows/wine-prefix}"
export TELMON_WINEPREFIX="$WINEPREFIX"
wineserver=/usr/lib/wine/wineserver64
[[ -x "$wineserver" ]] || wineserver="$(command -v wineserver64 || command -v wineserver)"
session_dir="$(mktemp -d /tmp/telmon-wine-session.XXXXXX)"
xvfb_pid=""
server_started=""

end_session() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [[ -n "$server_started" ]]; then
    # Ends every Wine process of this prefix (ours: the prefix is the build's).
    "$wineserver" -k 2>/dev/null || true
    timeout 10 "$wineserver" -w 2>/dev/null || true
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    timeout 5 tail --pid="$xvfb_pid" -f /dev/null 2>/dev/null || kill -KILL "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$session_dir"
  exit "$status"
}
trap end_session EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail_setup() {
  echo "wine-session: $*" >&2
  [[ -s "$session_dir/xvfb.log" ]] && sed 's/^/wine-session Xvfb: /' "$session_dir/xvfb.log" >&2
  exit 125
}

# Xvfb writes the display number it took to the descriptor, once it listens.
mkfifo "$session_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$session_dir/display" >"$session_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
read -r -t 20 number <"$session_dir/display" || true
[[ "$number" =~ ^[0-9]+$ ]] || fail_setup "Xvfb named no display within 20 s"
export DISPLAY=":$number"

mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
server_started=yes
# The prefix is made on its first start (about 6 s), then only its services start.
timeout 120 "$root/scripts/wine-run.sh" wineboot </dev/null >"$session_dir/wineboot.log" 2>&1 ||
  fail_setup "wineboot failed: $(cat "$session_dir/wineboot.log")"

export TELMON_WINE_SESSION="$DISPLAY"
status=0
"$@" || status=$?
exit "$status"
