#!/usr/bin/env bash
# The launcher's own overhead on a real accessibility stack, against the
# stand-in Resolve on a headless desktop, without and with a window manager
# (openbox). Prints markdown tables, all from one run:
#   - medians of RUNS launches on both roads (the Console closed; the plug-in
#     window open): the launch's wall time minus the waits the launch sequence
#     prescribes, in process (bus round trips and messages counted) and as a
#     whole process (start-up included);
#   - the floors beside them: a process that does nothing, one round trip to
#     the stand-in, loading the libraries a bus and X11 client needs at least;
#   - one launch broken down: the whole process's start-up from its system
#     calls (strace), and the launch stage by stage in process;
#   - `--check` against /bin/true (hyperfine, seven runs: the median ratio).
#   scripts/bench-linux.sh [RUNS]            (default 21)
#   BEFORE=DIR scripts/bench-linux.sh [RUNS] also runs the build in DIR (a
#                                            build folder of another commit),
#                                            alternating launch by launch
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-21}"
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev libluajit-5.1-dev hyperfine strace \
  xvfb at-spi2-core dbus-daemon dbus-bin x11-utils openbox
build="$root/build-bench-linux"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTELMON_E2E=ON >/dev/null
cmake --build "$build" -j2 --target telmon-captions-launcher telmon_stand_in_resolve telmon_desktop_probe \
  telmon_linux_drive telmon_library_load >/dev/null
builds=("$build")
[[ -n "${BEFORE:-}" ]] && builds=("$BEFORE" "$build")
report="$root/scripts/bench-linux-report.py"

echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, $(uname -sr); $(date -u '+%Y-%m-%d %H:%M UTC'); $runs launches each."
echo
results=()
for wm in none openbox; do
  session=()
  [[ "$wm" == openbox ]] && session=(--wm openbox)
  results+=("$build/bench-$wm.txt")
  # One launch of each build in turn, so that both see the same load.
  "$root/tests/e2e/headless-session.sh" "${session[@]}" -- bash -c '
    for ((run = 0; run < $1; run++)); do
      for dir in "${@:3}"; do "$2" "$dir" 1 | sed "s|^|$dir |"; done
    done' - "$runs" "$root/tests/e2e/bench-launches.sh" "${builds[@]}" >"${results[-1]}"
done
"$report" launches "$(IFS=,; echo "${results[*]}")" "$build" ${BEFORE:+"$BEFORE"}

# One launch of each kind on the Console-closed road (no window manager):
# the whole process with the system calls that mark its start-up (only
# those are traced, so the rest runs at full speed), and five in process
# with every call the launch made, each call with the CPU time it took the
# launcher and the processes that answered it: the stand-in, the bus daemon,
# the registry and the X server (the first of them for the stage table).
echo
echo "One launch broken down (no window manager, Console closed):"
echo
rm -f "$build/launch.traces"
"$root/tests/e2e/headless-session.sh" -- bash -c '
  work="$(mktemp -d)"; home="$work/home"; scripts="$home/.local/share/DaVinciResolve/Fusion/Scripts/Utility"
  mkdir -p "$scripts"; cp "$2/tests/e2e/fixtures/Telmon Captions.lua" "$scripts/"
  # This session'"'"'s own helper of that process name (every process started in
  # the session carries its mark) whose command line holds the text given.
  session_process() {
    for candidate in $(pgrep -x "$1"); do
      grep -qzxF "TELMON_HEADLESS_SESSION=$TELMON_HEADLESS_SESSION" "/proc/$candidate/environ" 2>/dev/null &&
        tr "\0" " " <"/proc/$candidate/cmdline" | grep -qF -- "$2" && { echo "$candidate"; return; }
    done
  }
  for what in process drive drive drive drive drive; do
    "$1/tests/e2e/stand-in/resolve" --console-delay 0 --log "$work/resolve.log" & pid=$!
    "$1/tests/e2e/telmon-desktop-probe" wait-menu-bar "$pid" 15000 >/dev/null
    if [[ "$what" == process ]]; then
      HOME="$home" strace -f --seccomp-bpf -ttt -e trace=execve,readlink,connect,exit_group -o "$1/startup.strace" \
        "$1/telmon-captions-launcher" || true
    else
      peers="$pid,$(session_process dbus-daemon accessibility),$(session_process at-spi2-registr at-spi2-registryd)"
      peers+=",$(pgrep -f "^Xvfb $DISPLAY " | head -n 1)"
      HOME="$home" "$1/tests/linux/telmon_linux_drive" --trace --peers "$peers" >>"$1/launch.traces" || true
    fi
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"' - "$build" "$root"
"$report" startup "$build/startup.strace" 1400
echo
"$report" stages "$build/launch.traces"

# The floors, measured beside the launches: no launch can cost less than a
# process that does nothing, the libraries any client of the bus and X11
# loads, its round trips one after another, and the work Resolve does to
# answer them (the traced launches above).
echo
echo "Floors (Console closed; medians of the same runs; loading once here, Resolve's work in the traced launches above):"
echo
module_loads=() least_loads=()
for ((run = 0; run < 21; run++)); do
  module_loads+=("$("$build/tests/e2e/telmon-library-load" "$build/libtelmon-linux-desktop.so")")
  least_loads+=("$("$build/tests/e2e/telmon-library-load" libdbus-1.so.3 libX11.so.6 libXtst.so.6)")
done
"$report" floors "$(IFS=,; echo "${results[*]}")" "$build" "$build/launch.traces" -- "${least_loads[@]}"
echo
"$report" loading "${module_loads[@]}" -- "${least_loads[@]}"

echo
echo "Start-up: \`--check\` maps $(ldd "$build/telmon-captions-launcher" | wc -l) shared objects;" \
  "a launch also loads the desktop module, which maps $(ldd "$build/libtelmon-linux-desktop.so" | wc -l)."
commands=("$build/telmon-captions-launcher --check")
[[ -n "${BEFORE:-}" ]] && commands+=("$BEFORE/telmon-captions-launcher --check")
checks=()
for ((run = 1; run <= 7; run++)); do
  checks+=("$build/hyperfine-check-$run.json")
  hyperfine -N --warmup 20 --runs 200 --export-json "${checks[-1]}" "${commands[@]}" "/bin/true" >/dev/null 2>&1
done
"$report" check "${checks[@]}"
