#!/usr/bin/env bash
# Runs a command inside a fresh headless desktop and returns its exit status:
#   tests/e2e/headless-session.sh [--other-user | --user NAME] [--wm openbox|mutter|mutter-wayland [--no-x-bus-address]] -- COMMAND [ARGUMENTS...]
#
# --other-user (run as root): the session and the command run as the user
# telmon-e2e, made when missing; --user NAME: as that user. The launcher looks
# for Resolve among its own user's processes only, so such a session may run
# beside one of root's, and beside another user's.
#
# The desktop: an Xvfb screen on a free display, a private session bus
# (dbus-run-session) with the accessibility bus already activated, and
# optionally a window manager (openbox, or mutter as X11 window manager); or,
# with mutter-wayland, no Xvfb but mutter as a headless Wayland compositor with
# Xwayland, the command run inside it. The session gets private XDG folders
# (setting accessibility on writes settings there). Everything the script
# started is ended on every path; the helpers' own output (at-spi2-registryd
# writes to standard output) goes to a log in the session's folder, which is
# printed only when the desktop itself could not be set up.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

usage() {
  echo "usage: $0 [--other-user | --user NAME] [--wm openbox|mutter|mutter-wayland [--no-x-bus-address]] -- COMMAND [ARGUMENTS...]" >&2
  exit 2
}
user=""
case "${1:-}" in
  --other-user) user=telmon-e2e; shift ;;
  --user) user="${2:?--user needs a name}"; shift 2 ;;
esac
if [[ -n "$user" ]]; then
  # The X servers' socket folder belongs to every user, as the system makes it
  # at boot (root's, 1777): else the first server of another user's session
  # (sway's Xwayland) makes it that user's alone, and the others wait in vain.
  install -d -m 1777 -o root -g root /tmp/.X11-unix
  id -u "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"
  # The user's own environment, nothing of root's but what the tests read.
  exec runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$(getent passwd "$user" | cut -d: -f6)" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" TELMON_E2E_STAND_IN="${TELMON_E2E_STAND_IN:-}" "$0" "$@"
fi
window_manager=""
# Under mutter's Wayland session: the bus launcher does not reach Xwayland and
# publishes no AT_SPI_BUS there (its activation environment lacks DISPLAY).
export TELMON_SESSION_X_BUS=published
while (($#)); do
  case "$1" in
    --wm) (($# >= 2)) || usage; window_manager="$2"; shift 2 ;;
    --no-x-bus-address) TELMON_SESSION_X_BUS=absent; shift ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
(($#)) || usage
case "$window_manager" in "" | openbox | mutter | mutter-wayland) ;; *) echo "unknown window manager: $window_manager" >&2; exit 2 ;; esac

packages=(xvfb at-spi2-core dbus-daemon dbus-bin x11-utils)
case "$window_manager" in
  openbox | mutter) packages+=("$window_manager") ;;
  # Nothing depends on xwayland: it must be named.
  mutter-wayland) packages+=(mutter xwayland) ;;
esac
"$root/scripts/install-packages.sh" "${packages[@]}"

session_dir="$(mktemp -d /tmp/telmon-desktop.XXXXXX)"
helpers_log="$session_dir/helpers.log"
# Every process started inside the session inherits this marker (the session
# bus passes its environment to the services it activates), so the clean-up
# finds the bus daemons and their services even after they were re-parented.
# This shell does not carry it, so that its own helpers are not found.
session_mark="TELMON_HEADLESS_SESSION=$session_dir"
xvfb_pid=""

session_processes() {
  grep -lzxF "$session_mark" /proc/[0-9]*/environ 2>/dev/null | sed -e 's|^/proc/||' -e 's|/environ$||' || true
}

# Ends the session's processes (TERM, then KILL after a bounded wait), then Xvfb.
end_session() {
  local status=$?
  trap - EXIT INT TERM HUP
  local pids pid attempt
  for signal in TERM KILL; do
    mapfile -t pids < <(session_processes)
    ((${#pids[@]})) || break
    for pid in "${pids[@]}"; do kill "-$signal" "$pid" 2>/dev/null || true; done
    for ((attempt = 0; attempt < 50; attempt++)); do
      mapfile -t pids < <(session_processes)
      ((${#pids[@]})) || break
      sleep 0.1
    done
  done
  if [[ -n "$xvfb_pid" ]]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    for ((attempt = 0; attempt < 50; attempt++)); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    # A server that was killed (a fault of the tests) leaves its lock and
    # socket behind, and its display number would never be free again.
    local lock_pid=""
    { read -r lock_pid <"/tmp/.X${display#:}-lock"; } 2>/dev/null || true
    if [[ -n "$display" && "$lock_pid" == "$xvfb_pid" ]]; then
      rm -f "/tmp/.X${display#:}-lock" "/tmp/.X11-unix/X${display#:}"
    fi
  fi
  rm -rf "$session_dir"
  exit "$status"
}
trap end_session EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail_setup() {
  echo "headless-session: $*" >&2
  [[ -s "$helpers_log" ]] && sed 's/^/headless-session helpers: /' "$helpers_log" >&2
  exit 125
}

# A free display: the first number without a lock whose server starts and
# opens its socket. Another session may take the same number at the same
# moment; the server that made the lock file (it holds its pid) has it, the
# other exits at once and the next number is tried. The socket alone does
# not tell: it may be the other session's, while ours has not exited yet.
display=""
number=90
# mutter's Xwayland takes the first free display itself, inside the session.
[[ "$window_manager" == mutter-wayland ]] && number=190
for (( ; number < 190; number++)); do
  [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X11-unix/X$number" ]] && continue
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >>"$helpers_log" 2>&1 &
  xvfb_pid=$!
  ours=false
  for ((attempt = 0; attempt < 100; attempt++)); do  # at most 10 s
    kill -0 "$xvfb_pid" 2>/dev/null || break
    lock_pid=""
    { read -r lock_pid <"/tmp/.X$number-lock"; } 2>/dev/null || true
    if [[ -S "/tmp/.X11-unix/X$number" && "$lock_pid" == "$xvfb_pid" ]]; then
      ours=true
      break
    fi
    sleep 0.1
  done
  if $ours && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=":$number"
    break
  fi
  kill -KILL "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[[ -n "$display" || "$window_manager" == mutter-wayland ]] || fail_setup "no display could be started"
# The X server, which a fault of the tests kills (the stand-in's kill-x-server).
[[ -n "$xvfb_pid" ]] && export TELMON_SESSION_X_SERVER_PID="$xvfb_pid"

# DISPLAY before the session bus: the accessibility bus launcher then
# publishes the bus address on the root window (AT_SPI_BUS).
export DISPLAY="$display"
[[ -n "$display" ]] || unset DISPLAY
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
for folder in config cache runtime data; do
  mkdir -m 0700 "$session_dir/$folder"
done
export XDG_CONFIG_HOME="$session_dir/config" XDG_CACHE_HOME="$session_dir/cache"
export XDG_RUNTIME_DIR="$session_dir/runtime" XDG_DATA_HOME="$session_dir/data"
export TELMON_SESSION_WM="$window_manager"
# Written inside the session once the desktop is ready and the command starts.
export TELMON_SESSION_READY_MARK="$session_dir/ready"

# The command keeps the caller's standard output and error (descriptors 3 and
# 4); the bus daemons and the services they start write to the log.
# Started in the background and waited for, so that a signal to this script
# ends the session at once (bash runs traps only between commands); the
# explicit <&0 keeps standard input, which bash would otherwise take away.
inside=("$here/support/inside-session.sh" "$@")
if [[ "$window_manager" == mutter-wayland ]]; then
  # mutter starts Xwayland and runs the rest with DISPLAY and XAUTHORITY set,
  # and ends with it; the command's status comes back through a file. mutter
  # closes inherited descriptors: the command reopens this script's output.
  export TELMON_SESSION_STATUS_FILE="$session_dir/status"
  export TELMON_SESSION_STDOUT="/proc/$$/fd/1" TELMON_SESSION_STDERR="/proc/$$/fd/2"
  inside=(mutter --headless --wayland --virtual-monitor 1280x1024 --wayland-display "telmon-wayland-$$"
    --sm-disable -- "${inside[@]}")
fi
env "$session_mark" dbus-run-session -- "${inside[@]}" <&0 3>&1 4>&2 >>"$helpers_log" 2>&1 &
status=0
wait "$!" || status=$?
[[ -e "$TELMON_SESSION_READY_MARK" ]] || fail_setup "the session could not be set up (status $status)"
if [[ -n "${TELMON_SESSION_STATUS_FILE:-}" ]]; then
  [[ -s "$TELMON_SESSION_STATUS_FILE" ]] || fail_setup "the session ended before the command (status $status)"
  status="$(cat "$TELMON_SESSION_STATUS_FILE")"
fi
exit "$status"
