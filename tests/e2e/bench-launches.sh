#!/usr/bin/env bash
# Inside a headless desktop (scripts/bench-linux.sh runs it): RUNS launches on
# each road against a fresh stand-in each time: the Console-closed road, then
# at once the plug-in window road (the first launch's script opened the
# plug-in's window). Each run launches the in-process driver on both roads,
# then, against another fresh stand-in, the whole launcher process on both:
#   - "drive ROAD OWN_MS ROUND_TRIPS PAUSED_MS STATUS MESSAGES" (telmon_linux_drive): OWN_MS is the wall
#     time of the launch minus the pauses the launch asked for, and calls sent together count as one round
#     trip (MESSAGES counts each; empty for a driver that does not report them);
#   - "process ROAD WALL_MS STATUS": the whole launcher process, its start-up included;
#   - "floor process WALL_MS": /bin/true started and awaited the same way (what any process costs);
#   - "floor trip MS": the median of 100 calls to the fresh stand-in, each sent when the last was
#     answered (telmon-desktop-probe round-trips).
# ROAD is "closed" or "plugin". Wall times are read from bash's own clock ($EPOCHREALTIME), so no
# other process is started inside the interval.
#   bench-launches.sh BUILD_DIR RUNS
set -euo pipefail
# $EPOCHREALTIME is written with the locale's decimal mark; awk reads a point.
LC_NUMERIC=C
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
runs="$2"
probe="$build/tests/e2e/telmon-desktop-probe"
work="$(mktemp -d /tmp/telmon-bench.XXXXXX)"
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
cp "$here/fixtures/Telmon Captions.lua" "$home/.local/share/DaVinciResolve/Fusion/Scripts/Utility/"

# A stand-in whose Console opens as soon as it is chosen: it is there at the
# first look, so the prescribed waits are 0.5 + 0.25 + 0.25 + 0.4 s.
start_resolve() {
  "$build/tests/e2e/stand-in/resolve" --console-delay 0 --log "$work/resolve.log" &
  resolve_pid=$!
  "$probe" wait-menu-bar "$resolve_pid" 15000 >/dev/null
}

drive() {
  local report own seconds
  report="$(HOME="$home" "$build/tests/linux/telmon_linux_drive")" || true
  own="$(sed -n 's/^own milliseconds: //p' <<<"$report")"
  seconds="$(sed -n 's/^seconds: //p' <<<"$report")"
  echo "drive $1 $own $(sed -n 's/^bus calls: //p' <<<"$report") $(awk -v s="$seconds" -v o="$own" 'BEGIN { printf "%.1f", s * 1000 - o }') $(sed -n 's/^status: //p' <<<"$report") $(sed -n 's/^bus messages: //p' <<<"$report")"
}

# Milliseconds between two readings of $EPOCHREALTIME.
milliseconds_between() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.2f", (to - from) * 1000 }'; }

process() {
  local status=0 started ended
  started=$EPOCHREALTIME
  HOME="$home" "$build/telmon-captions-launcher" || status=$?
  ended=$EPOCHREALTIME
  echo "process $1 $(milliseconds_between "$started" "$ended") $status"
}

floors() {
  local started ended
  started=$EPOCHREALTIME
  /bin/true
  ended=$EPOCHREALTIME
  echo "floor process $(milliseconds_between "$started" "$ended")"
  # (An earlier build's probe, without the command, reports none.)
  echo "floor trip $("$probe" round-trips "$resolve_pid" 100 2>/dev/null |
    sed -n 's/^round trip ms: median \([0-9.e-]*\) .*/\1/p')"
}

for ((run = 0; run < runs; run++)); do
  start_resolve
  floors
  drive closed
  drive plugin
  stop_resolve

  start_resolve
  process closed
  process plugin
  stop_resolve
done
