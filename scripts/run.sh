#!/usr/bin/env bash
# Builds the launcher and runs one launch against a simulated desktop
# (default: Resolve running with its Console closed). Standard error shows the
# simulated screen: everything the launcher did, the alert among it.
#   scripts/run.sh [scenario.json] [launcher arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-packages.sh" cmake make g++ nlohmann-json3-dev pkg-config libatspi2.0-dev libx11-dev libxtst-dev
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-run" -j2 >/dev/null
scenario="${1:-$root/examples/console-closed.json}"
shift || true
status=0
TELMON_SIMULATED_DESKTOP="$scenario" "$root/build-run/telmon-captions-launcher" "$@" || status=$?
echo "telmon-captions-launcher exited with status $status" >&2
