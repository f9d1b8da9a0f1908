#!/usr/bin/env bash
# What a launch costs against the size of Resolve's main window, on a real
# accessibility stack: the Linux launcher (Release, in process through
# telmon_linux_drive) against the stand-in Resolve built from generated main
# windows (tests/qt-interface/resolve_main_window.hpp) of 50, 500, 2,000 and
# 8,000 widgets, on every road (the Console closed: opened through its menu;
# the Console already open; the plug-in window already open), without a
# window manager and with openbox. Per cell the medians of RUNS launches: the
# wall time beyond the pauses the launch prescribes, bus round trips and
# messages, the launcher's CPU time, the stand-in's and the accessibility
# bus daemon's CPU time over the launch. Then the same launches through the
# macOS adapter over the model of Apple's frameworks: the calls it makes.
#   scripts/bench-linux-size.sh [RUNS]        (default 5)
#   SIZES="50 500" scripts/bench-linux-size.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
sizes=(${SIZES:-50 500 2000 8000})
seed=1
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev libluajit-5.1-dev \
  xvfb at-spi2-core dbus-daemon dbus-bin x11-utils openbox
build="$root/build-bench-size"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTELMON_E2E=ON -DTELMON_MACOS_MODEL=ON >/dev/null
cmake --build "$build" -j4 --target telmon-captions-launcher telmon_stand_in_resolve telmon_desktop_probe \
  telmon_linux_drive telmon_generate_main_window telmon_macos_scenario telmon_macos_model >/dev/null
report="$root/scripts/bench-linux-size-report.py"

# One description a size, the same seed for every size: the stand-in's own
# menus and Console around the generated main window.
work="$build/size-bench"
rm -rf "$work"
mkdir -p "$work"
described=()
for size in "${sizes[@]}"; do
  "$build/tests/qt-interface/telmon_generate_main_window" "$size" "$seed" "$root/tests/qt-interface/stand-in.json" \
    "$work/main-window-$size.json" >/dev/null
  described+=("$size=$work/main-window-$size.json")
done

echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, $(uname -sr)," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC'); $runs launches each, seed $seed."
echo
results=()
for wm in none openbox; do
  session=()
  [[ "$wm" == openbox ]] && session=(--wm openbox)
  results+=("$([[ "$wm" == none ]] && echo no-WM || echo openbox)=$work/launches-$wm.txt")
  "$root/tests/e2e/headless-session.sh" "${session[@]}" -- \
    "$root/scripts/bench-linux-size-launches.sh" "$build" "$runs" "${described[@]}" >"$work/launches-$wm.txt"
done
echo "On Linux (AT-SPI), medians; each cell: no window manager / openbox:"
echo
"$report" launches "${results[@]}"

# The macOS adapter over the model of Apple's frameworks, on Resolve's
# interface as Qt's Cocoa bridge shows it: each journal line is one call of
# the adapter into the frameworks (a read is one attribute of one element).
echo
echo "Through the macOS adapter over the model of Apple's frameworks (one launch each; wall time: median of $runs," \
  "loading the scenario included):"
echo
: >"$work/macos.txt"
for size in "${sizes[@]}"; do
  for road in closed open plugin; do
    "$build/tests/qt-interface/telmon_macos_scenario" "$work/main-window-$size.json" "$road" "$work/scenario.json"
    for ((run = 0; run < runs; run++)); do
      status=0
      started=$EPOCHREALTIME
      TELMON_SIMULATED_DESKTOP="$work/scenario.json" "$build/macos-model/telmon-captions-launcher-macos-model" \
        >/dev/null 2>"$work/journal.txt" || status=$?
      ended=$EPOCHREALTIME
      echo "$road $size $status $(LC_NUMERIC=C awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", (b - a) * 1000 }')" \
        "$(awk '$1 == "|" && $2 != "exit" { printf "%s ", ($2 == "read" ? "read:" $4 : $2) }' "$work/journal.txt")" \
        >>"$work/macos.txt"
    done
  done
done
"$report" macos "$work/macos.txt"
