#!/usr/bin/env bash
# Runs a command inside a fresh headless sway session and returns its exit
# status (125 when the session itself could not be set up):
#   tests/e2e/sway-session.sh -- COMMAND [ARGUMENTS...]
#
# sway with its headless backend and Xwayland, a private session bus and the
# accessibility bus, set up by support/inside-session.sh as for the other
# desktops. sway refuses to start as root, so the session (and the command,
# which looks for Resolve among its own user's processes) runs as the user
# telmon-e2e, made here when missing (dbus-daemon refuses a user id without a
# password entry): run as root. The command's output comes back when it ends.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[[ "${1:-}" == "--" ]] && shift
(($#)) || { echo "usage: $0 -- COMMAND [ARGUMENTS...]" >&2; exit 2; }

"$root/scripts/install-packages.sh" sway xwayland at-spi2-core dbus-daemon dbus-bin x11-utils
user=telmon-e2e
# The X servers' socket folder belongs to every user, as the system makes it
# at boot (root's, 1777): else the first server of another user's session
# (sway's Xwayland) makes it that user's alone, and the others wait in vain.
install -d -m 1777 -o root -g root /tmp/.X11-unix
id -u "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"

session_dir="$(mktemp -d /tmp/telmon-sway.XXXXXX)"
session_mark="TELMON_HEADLESS_SESSION=$session_dir"
end_session() {
  local status=$?
  trap - EXIT INT TERM HUP
  local pids signal attempt
  for signal in TERM KILL; do
    mapfile -t pids < <(grep -lzxF "$session_mark" /proc/[0-9]*/environ 2>/dev/null | sed -e 's|^/proc/||' -e 's|/environ$||' || true)
    ((${#pids[@]})) || break
    kill "-$signal" "${pids[@]}" 2>/dev/null || true
    for ((attempt = 0; attempt < 50; attempt++)); do
      grep -qlzxF "$session_mark" /proc/[0-9]*/environ 2>/dev/null || break
      sleep 0.1
    done
  done
  rm -rf "$session_dir"
  exit "$status"
}
trap end_session EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

for folder in config cache runtime data home; do mkdir -m 0700 "$session_dir/$folder"; done
touch "$session_dir/output" "$session_dir/helpers.log"
# The command, quoted for the shell that sway's exec runs it with.
printf '#!/usr/bin/env bash\nexec %q' "$here/support/inside-session.sh" >"$session_dir/run"
printf ' %q' "$@" >>"$session_dir/run"
chmod 0755 "$session_dir/run"
cat >"$session_dir/sway.config" <<CONFIG
xwayland force
output HEADLESS-1 resolution 1280x1024
exec $session_dir/run
CONFIG
chown -R "$user" "$session_dir"
chmod 0711 "$session_dir"

# The user's own environment, nothing of root's but what the tests need.
runuser -u "$user" -- env -i "$session_mark" PATH=/usr/local/bin:/usr/bin:/bin HOME="$session_dir/home" \
  XDG_CONFIG_HOME="$session_dir/config" XDG_CACHE_HOME="$session_dir/cache" XDG_RUNTIME_DIR="$session_dir/runtime" \
  XDG_DATA_HOME="$session_dir/data" LSAN_OPTIONS="${LSAN_OPTIONS:-}" TELMON_SESSION_WM=sway \
  TELMON_SESSION_READY_MARK="$session_dir/ready" TELMON_SESSION_STATUS_FILE="$session_dir/status" \
  TELMON_SESSION_STDOUT="$session_dir/output" TELMON_SESSION_STDERR="$session_dir/output" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  dbus-run-session -- sway --config "$session_dir/sway.config" >>"$session_dir/helpers.log" 2>&1 &
# sway may end with a crash of its own after `swaymsg exit`: the command's status is what counts.
wait "$!" || true
cat "$session_dir/output"
if [[ ! -e "$session_dir/ready" || ! -s "$session_dir/status" ]]; then
  echo "sway-session: the session could not be set up" >&2
  sed 's/^/sway-session helpers: /' "$session_dir/helpers.log" >&2
  exit 125
fi
exit "$(cat "$session_dir/status")"
