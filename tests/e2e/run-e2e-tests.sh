#!/usr/bin/env bash
# Builds the end-to-end suite (with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs it REPEAT times in a row: the stand-in's smoke test and the whole
# launches, each in a fresh headless desktop, without a window manager and
# under openbox; then the whole launches under mutter as X11 window manager and
# under mutter as a Wayland compositor with Xwayland, and under sway (as the
# user telmon-e2e: run as root):
#   tests/e2e/run-e2e-tests.sh [--repeat N] [--wm none|openbox|both|mutter|mutter-wayland|sway|all]
# It ends with "P passed, F failed" counting whole runs of the suite, and fails if any did.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

repeat=1
managers=(none openbox mutter mutter-wayland sway)
while (($#)); do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --wm)
      case "$2" in
        none | openbox | mutter | mutter-wayland | sway) managers=("$2") ;;
        both) managers=(none openbox) ;;
        all) managers=(none openbox mutter mutter-wayland sway) ;;
        *) echo "unknown: $2" >&2; exit 2 ;;
      esac
      shift 2 ;;
    *) echo "usage: $0 [--repeat N] [--wm none|openbox|both|mutter|mutter-wayland|sway|all]" >&2; exit 2 ;;
  esac
done

# qt6-wayland: where Qt 6 is installed, the Qt 6 stand-in also runs as a native Wayland program.
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libluajit-5.1-dev qtbase5-dev libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev \
  xvfb at-spi2-core dbus-daemon dbus-bin x11-utils openbox mutter xwayland sway qt6-wayland
build="$root/build-e2e"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTELMON_SANITIZE=ON -DTELMON_E2E=ON >/dev/null
cmake --build "$build" -j2 --target telmon_stand_in_test telmon_launch_e2e_test telmon_stand_in_resolve \
  telmon_decoy telmon_dialog_sample telmon_atspi_dump telmon-captions-launcher >/dev/null
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"

programs=("$build/tests/e2e/telmon_stand_in_test" "$build/tests/e2e/telmon_launch_e2e_test")
passed=0
failed=0
for ((run = 1; run <= repeat; run++)); do
  run_failed=0
  for manager in "${managers[@]}"; do
    session=("$here/headless-session.sh")
    [[ "$manager" != none ]] && session+=(--wm "$manager")
    [[ "$manager" == sway ]] && session=("$here/sway-session.sh")
    # The smoke test proves the stand-in and the probes, on the desktops it was written for.
    run_programs=("${programs[@]}")
    [[ "$manager" == mutter* || "$manager" == sway ]] && run_programs=("$build/tests/e2e/telmon_launch_e2e_test")
    # The table of Console layouts runs on openbox (as in the test command); sway ignores a
    # client's own focus request: the decoy cannot take the focus there.
    filter=()
    [[ "$manager" != openbox ]] && filter=(--gtest_filter=-Layouts/*)
    [[ "$manager" == sway ]] && filter=(--gtest_filter=-Layouts/*:*NothingReachesTheDecoy*:*FocusTaken*)
    for program in "${run_programs[@]}"; do
      output="$(mktemp)"
      # Appended: a session under mutter's Wayland reopens its output.
      if ! "${session[@]}" -- "$program" --gtest_brief=1 "${filter[@]}" >>"$output" 2>&1; then
        run_failed=1
        echo "run $run: $(basename "$program") ($manager) FAILED"
        cat "$output"
      fi
      rm -f "$output"
    done
    if [[ "$manager" == mutter-wayland ]]; then
      output="$(mktemp)"
      if ! "${session[@]}" --no-x-bus-address -- "$build/tests/e2e/telmon_launch_e2e_test" --gtest_brief=1 \
        --gtest_filter='*BusIsPublishedToXPrograms*' >>"$output" 2>&1; then
        run_failed=1
        echo "run $run: the bus published to X programs ($manager) FAILED"
        cat "$output"
      fi
      rm -f "$output"
    fi
  done
  if ((run_failed)); then
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
    echo "run $run: passed"
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
