#!/usr/bin/env bash
# The inside of tests/e2e/headless-session.sh, run by dbus-run-session: makes
# the accessibility bus ready before any program starts, starts the window
# manager if one was asked for, then runs the command with the caller's
# standard output and error (descriptors 3 and 4; this script's own output
# goes to the session's helper log).
set -euo pipefail
if [[ -n "${TELMON_SESSION_STDOUT:-}" ]]; then
  exec 3>>"$TELMON_SESSION_STDOUT" 4>>"$TELMON_SESSION_STDERR"
fi

# Under mutter's Wayland session the display is Xwayland's, known only now:
# the bus launcher needs it and its authority to publish the bus address
# there (and must not see WAYLAND_DISPLAY, or it publishes nothing).
if [[ "${TELMON_SESSION_WM:-}" == mutter-wayland && "${TELMON_SESSION_X_BUS:-}" != absent ]]; then
  dbus-update-activation-environment DISPLAY XAUTHORITY
fi
# sway's Xwayland needs no authority.
[[ "${TELMON_SESSION_WM:-}" == sway ]] && dbus-update-activation-environment DISPLAY

# Activating the accessibility bus now, before any Qt program starts: a program
# that asks while the bus launcher is still starting may never register.
dbus-send --session --print-reply --reply-timeout=10000 --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress

# The accessibility bus's own daemon, which the bus launcher started: a fault
# of the tests kills it (the stand-in's kill-bus).
bus_launcher="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '/uint32/ { print $2 }')"
for stat in /proc/[0-9]*/stat; do
  read -r pid name _ parent _ <"$stat" 2>/dev/null || continue
  if [[ "$parent" == "$bus_launcher" && "$name" == "(dbus-daemon)" ]]; then
    export TELMON_SESSION_A11Y_BUS_PID="$pid"
    break
  fi
done

# Accessibility on, as a desktop's accessibility switch sets it
# (toolkit-accessibility): what a program reads to ask whether it is on.
dbus-send --session --print-reply --reply-timeout=10000 --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true

# What makes Qt 5.15 join, though, is the bus address that the launcher puts on
# the root window (AT_SPI_BUS): with it there at start, Qt connects at once;
# without it Qt asks the session bus and joins only when ScreenReaderEnabled
# (or QT_LINUX_ACCESSIBILITY_ALWAYS_ON, or here IsEnabled) is set, and then
# not reliably. Wait until the address is there.
if [[ "${TELMON_SESSION_X_BUS:-}" != absent ]]; then
  for ((attempt = 0; attempt < 100; attempt++)); do  # at most 10 s
    xprop -root AT_SPI_BUS 2>/dev/null | grep -q '= "' && break
    sleep 0.1
  done
  xprop -root AT_SPI_BUS | grep -q '= "'
fi

if [[ "${TELMON_SESSION_WM:-}" == openbox || "${TELMON_SESSION_WM:-}" == mutter ]]; then
  case "$TELMON_SESSION_WM" in
    openbox) openbox & ;;
    # mutter as the X11 window manager, without a session manager to register with.
    mutter) mutter --x11 --replace --sm-disable & ;;
  esac
  # Managing the screen: the root window names the manager's check window.
  for ((attempt = 0; attempt < 100; attempt++)); do  # at most 10 s
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id #'
fi

touch "$TELMON_SESSION_READY_MARK"
if [[ -n "${TELMON_SESSION_STATUS_FILE:-}" ]]; then
  status=0
  "$@" 1>&3 2>&4 3>&- 4>&- || status=$?
  echo "$status" >"$TELMON_SESSION_STATUS_FILE"
  # sway goes on after its exec'd commands: ended here, with the session.
  [[ "${TELMON_SESSION_WM:-}" == sway ]] && swaymsg exit >/dev/null 2>&1
  exit "$status"
fi
exec "$@" 1>&3 2>&4 3>&- 4>&-
