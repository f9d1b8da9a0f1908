#!/usr/bin/env bash
# The demonstration of scripts/run.sh exits with the launcher's status: 0 when
# the launch succeeded, 1 when the launcher refused. Each case in a fresh
# headless desktop under openbox, as run.sh runs it:
#   tests/e2e/demo-status-test.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"

# expected status, then the stand-in's options
cases=(
  "0"
  "1 --command-line-text unfinished"
)
failures=0
for entry in "${cases[@]}"; do
  read -r -a words <<<"$entry"
  expected="${words[0]}"
  options=("${words[@]:1}")
  output="$(mktemp)"
  status=0
  "$here/headless-session.sh" --wm openbox -- "$here/demo-launch.sh" "$build" "${options[@]}" >"$output" 2>&1 ||
    status=$?
  # The demonstration's own account must agree with its status.
  if ((status != expected)) || ! grep -qx "the launcher exited with status $expected" "$output"; then
    echo "demo-status-test: options '${options[*]}': status $status, expected $expected" >&2
    cat "$output" >&2
    failures=$((failures + 1))
  fi
  rm -f "$output"
done
((failures == 0))
