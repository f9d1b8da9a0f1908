#!/usr/bin/env bash
# The launcher's main job, shown on a real (headless) Linux desktop: starts
# Xvfb with the accessibility bus, a stand-in DaVinci Resolve (a Qt 5 program
# of ours with the plug-in script installed), runs the real launcher against
# it, and prints what happened: the command the stand-in received and ran,
# its windows now open, the launcher's exit status, and a screenshot's path.
#
#   scripts/run.sh [--no-wm] [stand-in options...]   e.g. --german, --console-open
#
# The desktop runs openbox, so that the screenshot shows each window with its
# title; --no-wm leaves the screen without a window manager.
#   scripts/run.sh --simulated [scenario.json] [launcher arguments...]
#
# --simulated runs the launcher on the in-memory simulated desktop instead
# (default scenario: examples/console-closed.json); its standard error shows
# everything the launcher did.
#
# Exits with the launcher's status: 0 when the launch succeeded.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-run"

if [[ "${1:-}" == "--simulated" ]]; then
  shift
  "$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtk-3-dev libatspi2.0-dev libdbus-1-dev \
    libx11-dev libxtst-dev
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTELMON_E2E=OFF >/dev/null
  cmake --build "$build" -j2 --target telmon-captions-launcher >/dev/null
  scenario="${1:-$root/examples/console-closed.json}"
  shift || true
  status=0
  TELMON_SIMULATED_DESKTOP="$scenario" "$build/telmon-captions-launcher" "$@" || status=$?
  echo "telmon-captions-launcher exited with status $status" >&2
  exit "$status"
fi

session=(--wm openbox)
if [[ "${1:-}" == "--no-wm" ]]; then
  session=()
  shift
fi

"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtk-3-dev libatspi2.0-dev libdbus-1-dev \
  libx11-dev libxtst-dev qtbase5-dev libluajit-5.1-dev libgtest-dev libgmock-dev imagemagick openbox
echo "building the launcher and the stand-in Resolve..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTELMON_E2E=ON >/dev/null
cmake --build "$build" -j2 --target telmon-captions-launcher telmon_stand_in_resolve telmon_desktop_probe >/dev/null
mkdir -p "$build/demo"
"$root/tests/e2e/headless-session.sh" "${session[@]}" -- "$root/tests/e2e/demo-launch.sh" "$build" "$@"
