#!/usr/bin/env bash
# The launcher's own overhead on a real accessibility stack: launches on the
# Console-closed road against the stand-in Resolve on a headless desktop,
# without and with a window manager. Prints one markdown table of medians:
# the launch's wall time minus the waits the launch sequence prescribes, in
# process (bus round trips counted) and as a whole process (start-up included).
#   scripts/bench-linux.sh [RUNS]     (default 21)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-21}"
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev libluajit-5.1-dev
build="$root/build-bench-linux"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTELMON_E2E=ON >/dev/null
cmake --build "$build" -j2 --target telmon-captions-launcher telmon_stand_in_resolve telmon_desktop_probe \
  telmon_linux_drive >/dev/null

# The prescribed waits of the Console-closed road when the Console is there at the first look.
prescribed_ms=1400
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, $(uname -sr); $(date -u '+%Y-%m-%d %H:%M UTC'); $runs launches each."
echo
echo "| Desktop | Own time in process, median (min–max) | Bus round trips | Pauses asked | Whole process minus ${prescribed_ms} ms, median | Launches ending 0 | Goal ≤ 30 ms |"
echo "|---|---|---|---|---|---|---|"
for wm in none openbox; do
  session=()
  [[ "$wm" == openbox ]] && session=(--wm openbox)
  results="$build/bench-$wm.txt"
  "$root/tests/e2e/headless-session.sh" "${session[@]}" -- "$root/tests/e2e/bench-launches.sh" "$build" "$runs" \
    >"$results"
  awk -v wm="$wm" -v prescribed="$prescribed_ms" '
    function median(values, count,    sorted, i, j, t) {
      for (i = 1; i <= count; i++) sorted[i] = values[i]
      for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (sorted[j] < sorted[i]) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
      return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    $1 == "drive" { d++; own[d] = $2; bus[d] = $3; paused[d] = $4; if ($5 == 0) ok++; if (d == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 }
    $1 == "process" { p++; wall[p] = $2 - prescribed; if ($3 == 0) pok++ }
    END {
      m = median(own, d)
      printf "| %s | %.1f ms (%.1f–%.1f) | %d | %.0f ms | %.1f ms | %d/%d in process, %d/%d processes | %s |\n",
        (wm == "none" ? "Xvfb, no window manager" : "Xvfb, openbox"), m, lo, hi, median(bus, d), median(paused, d),
        median(wall, p), ok, d, pok, p, (m <= 30 ? "met" : "not met")
    }' "$results"
done
