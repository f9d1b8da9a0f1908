#!/usr/bin/env bash
# Inside a headless desktop (scripts/bench-linux-size.sh runs it): RUNS
# launches on each road against the stand-in Resolve built from each
# description given, a fresh stand-in each time: the Console closed, then at
# once the plug-in window road (the first launch's script opened the plug-in's
# window); then, against a stand-in started with its Console open, that road.
# Sizes take turns run by run, so that all see the same load. One line a launch:
#   ROAD SIZE STATUS OWN_MS ROUND_TRIPS MESSAGES LAUNCHER_CPU_MS RESOLVE_CPU_MS BUS_CPU_MS READY_MS
# OWN_MS: the launch's wall time minus the pauses it asked for, and ROUND_TRIPS
# (calls sent together count once) and MESSAGES, as telmon_linux_drive reports
# them; LAUNCHER_CPU_MS its own CPU time in the launch; RESOLVE_CPU_MS and
# BUS_CPU_MS: what the stand-in and the accessibility bus's daemon spent over
# the same launch, every thread, from the scheduler's nanoseconds
# (/proc/PID/task/TID/schedstat), read right before and right after it;
# READY_MS: from starting the stand-in to its menu bar showing on the bus.
# ROAD is closed, open or plugin.
#   bench-linux-size-launches.sh BUILD_DIR RUNS SIZE=DESCRIPTION...
set -euo pipefail
LC_NUMERIC=C
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
runs="$2"
shift 2
probe="$build/tests/e2e/telmon-desktop-probe"
work="$(mktemp -d /tmp/telmon-bench-size.XXXXXX)"
resolve_pid=""
stop_resolve() {
  if [[ -n "$resolve_pid" ]]; then
    kill "$resolve_pid" 2>/dev/null || true
    wait "$resolve_pid" 2>/dev/null || true
    resolve_pid=""
  fi
}
trap 'stop_resolve; rm -rf "$work"' EXIT

home="$work/home"
mkdir -p "$home/.local/share/DaVinciResolve/Fusion/Scripts/Utility"
cp "$root/tests/e2e/fixtures/Telmon Captions.lua" "$home/.local/share/DaVinciResolve/Fusion/Scripts/Utility/"

# This session's own helper of that process name whose command line holds
# the text given (every process started in the session carries its mark).
session_process() {
  local candidate
  for candidate in $(pgrep -x "$1"); do
    grep -qzxF "TELMON_HEADLESS_SESSION=$TELMON_HEADLESS_SESSION" "/proc/$candidate/environ" 2>/dev/null &&
      tr "\0" " " <"/proc/$candidate/cmdline" | grep -qF -- "$2" && { echo "$candidate"; return; }
  done
}
bus_pid="$(session_process dbus-daemon accessibility)"

# A process's CPU nanoseconds so far, all its threads.
cpu_ns() {
  local total=0 task on_cpu rest
  for task in /proc/"$1"/task/*/schedstat; do
    read -r on_cpu rest <"$task" 2>/dev/null || continue
    total=$((total + on_cpu))
  done
  echo "$total"
}

# Milliseconds between two readings of $EPOCHREALTIME.
milliseconds_between() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.1f", (to - from) * 1000 }'; }

ready_ms=""
start_resolve() {
  local started
  started=$EPOCHREALTIME
  "$build/tests/e2e/stand-in/resolve" --interface "$1" --console-delay 0 "${@:2}" --log "$work/resolve.log" &
  resolve_pid=$!
  "$probe" wait-menu-bar "$resolve_pid" 120000 >/dev/null
  ready_ms="$(milliseconds_between "$started" "$EPOCHREALTIME")"
}

drive() {
  local report resolve_before bus_before resolve_after bus_after
  resolve_before="$(cpu_ns "$resolve_pid")" bus_before="$(cpu_ns "$bus_pid")"
  report="$(HOME="$home" "$build/tests/linux/telmon_linux_drive")" || true
  resolve_after="$(cpu_ns "$resolve_pid")" bus_after="$(cpu_ns "$bus_pid")"
  field() { sed -n "s/^$1: //p" <<<"$report"; }
  echo "$1 $2 $(field status) $(field 'own milliseconds') $(field 'bus calls') $(field 'bus messages')" \
    "$(field 'cpu milliseconds')" \
    "$(awk -v r=$((resolve_after - resolve_before)) -v b=$((bus_after - bus_before)) 'BEGIN { printf "%.2f %.2f", r / 1e6, b / 1e6 }')" \
    "$ready_ms"
}

for ((run = 0; run < runs; run++)); do
  for sized in "$@"; do
    size="${sized%%=*}" description="${sized#*=}"
    start_resolve "$description"
    drive closed "$size"
    drive plugin "$size"
    stop_resolve
    start_resolve "$description" --console-open
    drive open "$size"
    stop_resolve
  done
done
