#!/usr/bin/env bash
# Builds the process-environment fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it from a few typical environments:
#   scripts/fuzz-process-environment.sh              a fixed number of blocks, fixed seed
#   scripts/fuzz-process-environment.sh --runs N     N blocks
#   scripts/fuzz-process-environment.sh --seconds S  for S seconds
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

runs=100000  # about 8 s here
seconds=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; seconds=""; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N | --seconds S]" >&2; exit 2 ;;
  esac
done

fuzzer="$("$root/scripts/build-fuzz-target.sh" telmon_process_environment_fuzzer)"
build="$(dirname "$(dirname "$fuzzer")")"  # build-fuzz/
mkdir -p "$build/environment-artifacts"

# A fresh corpus every time, so that a fixed seed makes the same run.
corpus="$build/environment-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
printf 'HOME=/root\0DISPLAY=:0\0WAYLAND_DISPLAY=wayland-0\0XDG_SESSION_TYPE=wayland\0' >"$corpus/wayland-session"
printf 'QT_QPA_PLATFORM=wayland;xcb\0DISPLAY=:1\0' >"$corpus/wayland-first"
printf 'QT_QPA_PLATFORM=xcb:nomitshm\0WAYLAND_DISPLAY=w\0DISPLAY=' >"$corpus/xcb-cut-short"

common=(-max_len=1024 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/environment-artifacts/")
cd "$build"
if [[ -n "$seconds" ]]; then
  "$fuzzer" "${common[@]}" -seed=1 -max_total_time="$seconds" "$corpus"
else
  "$fuzzer" "${common[@]}" -seed=1 -runs="$runs" "$corpus"
fi
