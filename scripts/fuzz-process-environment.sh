#!/usr/bin/env bash
# Builds the process-environment fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it from a few typical environments:
#   scripts/fuzz-process-environment.sh              a fixed number of blocks, fixed seed
#   scripts/fuzz-process-environment.sh --runs N     N blocks
#   scripts/fuzz-process-environment.sh --seconds S  for S seconds
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

source "$root/scripts/fuzz-common.sh"
fuzz_options 100000 "$@"  # about 8 s here
fuzz_build telmon_process_environment_fuzzer environment
printf 'HOME=/root\0DISPLAY=:0\0WAYLAND_DISPLAY=wayland-0\0XDG_SESSION_TYPE=wayland\0' >"$corpus/wayland-session"
printf 'QT_QPA_PLATFORM=wayland;xcb\0DISPLAY=:1\0' >"$corpus/wayland-first"
printf 'QT_QPA_PLATFORM=xcb:nomitshm\0WAYLAND_DISPLAY=w\0DISPLAY=' >"$corpus/xcb-cut-short"
fuzz_run -max_len=1024 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts"
