#!/usr/bin/env bash
# The launcher's own overhead on a real accessibility stack: launches on the
# Console-closed road against the stand-in Resolve on a headless desktop,
# without and with a window manager. Prints markdown tables of medians: the
# launch's wall time minus the waits the launch sequence prescribes, in
# process (bus round trips and messages counted) and as a whole process
# (start-up included); one traced launch, stage by stage; the dynamic
# loader's share of start-up; and --check against /bin/true.
#   scripts/bench-linux.sh [RUNS]            (default 21)
#   BEFORE=DIR scripts/bench-linux.sh [RUNS] also runs the build in DIR (a
#                                            build folder of another commit),
#                                            alternating launch by launch
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-21}"
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev libluajit-5.1-dev hyperfine \
  xvfb at-spi2-core dbus-daemon dbus-bin x11-utils openbox
build="$root/build-bench-linux"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTELMON_E2E=ON >/dev/null
cmake --build "$build" -j2 --target telmon-captions-launcher telmon_stand_in_resolve telmon_desktop_probe \
  telmon_linux_drive >/dev/null
builds=("$build")
[[ -n "${BEFORE:-}" ]] && builds=("$BEFORE" "$build")

# The prescribed waits of the Console-closed road when the Console is there at the first look.
prescribed_ms=1400
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, $(uname -sr); $(date -u '+%Y-%m-%d %H:%M UTC'); $runs launches each."
echo
echo "| Desktop | Build | Own time in process, median (min–max) | Round trips | Messages | Pauses asked | Whole process minus ${prescribed_ms} ms, median | Launches ending 0 |"
echo "|---|---|---|---|---|---|---|---|"
for wm in none openbox; do
  session=()
  [[ "$wm" == openbox ]] && session=(--wm openbox)
  results="$build/bench-$wm.txt"
  # One launch of each build in turn, so that both see the same load.
  "$root/tests/e2e/headless-session.sh" "${session[@]}" -- bash -c '
    for ((run = 0; run < $1; run++)); do
      for dir in "${@:3}"; do "$2" "$dir" 1 | sed "s|^|$dir |"; done
    done' - "$runs" "$root/tests/e2e/bench-launches.sh" "${builds[@]}" >"$results"
  for dir in "${builds[@]}"; do
    awk -v dir="$dir" -v wm="$wm" -v prescribed="$prescribed_ms" -v label="$([[ "$dir" == "$build" ]] && echo this || echo before)" '
      function median(values, count,    sorted, i, j, t) {
        for (i = 1; i <= count; i++) sorted[i] = values[i]
        for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (sorted[j] < sorted[i]) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
      }
      $1 != dir { next }
      $2 == "drive" { d++; own[d] = $3; bus[d] = $4; paused[d] = $5; messages[d] = ($7 == "" ? $4 : $7); if ($6 == 0) ok++; if (d == 1 || $3 < lo) lo = $3; if ($3 > hi) hi = $3 }
      $2 == "process" { p++; wall[p] = $3 - prescribed; if ($4 == 0) pok++ }
      END {
        printf "| %s | %s | %.1f ms (%.1f–%.1f) | %d | %d | %.0f ms | %.1f ms | %d/%d in process, %d/%d processes |\n",
          (wm == "none" ? "Xvfb, no window manager" : "Xvfb, openbox"), label, median(own, d), lo, hi, median(bus, d),
          median(messages, d), median(paused, d), median(wall, p), ok, d, pok, p
      }' "$results"
  done
done

# One launch stage by stage (no window manager): each call the launch made
# outside its pauses, with its time and round trips.
echo
echo "One traced launch (no window manager), calls that reached the bus or X or took ≥ 0.5 ms:"
echo
echo '```'
"$root/tests/e2e/headless-session.sh" -- bash -c '
  work="$(mktemp -d)"; home="$work/home"; scripts="$home/.local/share/DaVinciResolve/Fusion/Scripts/Utility"
  mkdir -p "$scripts"; cp "$2/tests/e2e/fixtures/Telmon Captions.lua" "$scripts/"
  "$1/tests/e2e/stand-in/resolve" --console-delay 0 --log "$work/resolve.log" & pid=$!
  "$1/tests/e2e/telmon-desktop-probe" wait-menu-bar "$pid" 15000 >/dev/null
  HOME="$home" "$1/tests/linux/telmon_linux_drive" --trace || true
  kill "$pid"; wait "$pid" 2>/dev/null || true; rm -rf "$work"' - "$build" "$root" |
  awk '/^  pause/ { next }
       /^  / { match($0, /\[[^]]*\]$/); split(substr($0, RSTART + 1, RLENGTH - 2), f, " ")
               if (f[3] + 0 > 0 || f[1] + 0 >= 0.5) print; next }
       /^(bus|own|cpu|seconds)/ { print }'
echo '```'

# Start-up: the libraries the launcher loads and the dynamic loader's time.
echo
echo "Start-up of \`--check\`: $(ldd "$build/telmon-captions-launcher" | wc -l) shared objects mapped;" \
  "dynamic loader $(LD_DEBUG=statistics "$build/telmon-captions-launcher" --check 2>&1 >/dev/null |
    sed -n 's/.*total startup time in dynamic loader: *\([0-9]*\) cycles.*/\1/p') cycles (LD_DEBUG=statistics)."
hyperfine -N --warmup 20 --runs 300 --export-json "$build/hyperfine-check.json" \
  "$build/telmon-captions-launcher --check" "/bin/true" >/dev/null 2>&1
python3 - "$build/hyperfine-check.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
check, true = (r["median"] * 1000 for r in results)
print(f"`--check` against `/bin/true` (hyperfine, 300 runs each, same run): median {check:.2f} ms against {true:.2f} ms, {check / true:.2f}×.")
PY
