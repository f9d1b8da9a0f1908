#!/usr/bin/env bash
# A look at Resolve's windows does not grow with Resolve: on the real stack,
# the stand-in built from generated Resolve-like main windows of 500 and of
# 2,000 widgets (tests/qt-interface/resolve_main_window.hpp), every road (the
# Console closed, the Console open, the plug-in window open) ends with status 0
# and sends as many bus messages at both sizes, and fewer than the smaller
# window has widgets. Reading a window whole would send about four times as
# many at 2,000 (each of its elements asked its role, name, state and
# children); reading its first six levels of containers whole (the depth
# bound alone, with no stop at a third text area) sends more than 500. One
# launch each, through the launch driver, in a headless desktop without a
# window manager:
#   tests/e2e/size-messages-test.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$1"
work="$(mktemp -d /tmp/telmon-size-messages.XXXXXX)"
trap 'rm -rf "$work"' EXIT

sized=()
for size in 500 2000; do
  "$build/tests/qt-interface/telmon_generate_main_window" "$size" 1 "$root/tests/qt-interface/stand-in.json" \
    "$work/main-window-$size.json" >/dev/null
  sized+=("$size=$work/main-window-$size.json")
done
# One line a launch: ROAD SIZE STATUS OWN_MS ROUND_TRIPS MESSAGES … (the benchmark's own runner).
"$here/headless-session.sh" -- "$root/scripts/bench-linux-size-launches.sh" "$build" 1 "${sized[@]}" \
  >"$work/launches.txt"

failures=0
for road in closed open plugin; do
  read -r -a small < <(awk -v road="$road" '$1 == road && $2 == 500' "$work/launches.txt")
  read -r -a large < <(awk -v road="$road" '$1 == road && $2 == 2000' "$work/launches.txt")
  if [[ "${small[2]:-}" != 0 || "${large[2]:-}" != 0 ]]; then
    echo "size-messages-test: $road: status ${small[2]:-none} at 500 widgets, ${large[2]:-none} at 2,000" >&2
    failures=$((failures + 1))
  elif [[ "${small[5]}" != "${large[5]}" ]] || ((small[5] >= 500)); then
    echo "size-messages-test: $road: ${small[5]} bus messages at 500 widgets, ${large[5]} at 2,000" >&2
    failures=$((failures + 1))
  else
    echo "$road: ${small[5]} bus messages at 500 and at 2,000 widgets"
  fi
done
((failures == 0)) || { cat "$work/launches.txt" >&2; exit 1; }
