#!/usr/bin/env bash
# Builds the AT-SPI answers fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it over every saved answer that once
# broke a reader (fuzz/atspi-regressions/), then from seed answers of every
# shape the Linux desktop reads:
#   scripts/fuzz-atspi-answers.sh              a fixed number of messages, fixed seed
#   scripts/fuzz-atspi-answers.sh --runs N     N messages
#   scripts/fuzz-atspi-answers.sh --seconds S  for S seconds
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

runs=1000000  # about 15 s here
seconds=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; seconds=""; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N | --seconds S]" >&2; exit 2 ;;
  esac
done

fuzzer="$("$root/scripts/build-fuzz-target.sh" telmon_atspi_answers_fuzzer)"
build="$(dirname "$(dirname "$fuzzer")")"  # build-fuzz/
mkdir -p "$build/atspi-artifacts"

# A fresh corpus every time, so that a fixed seed makes the same run.
corpus="$build/atspi-corpus"
rm -rf "$corpus"
"$fuzzer" --write-seeds "$corpus"

common=(-max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/atspi-artifacts/")
# Every answer that once broke a reader, first.
shopt -s nullglob
regressions=("$root"/fuzz/atspi-regressions/*)
if ((${#regressions[@]})); then
  echo "replaying ${#regressions[@]} saved answers"
  "$fuzzer" "${common[@]}" "${regressions[@]}"
fi
cd "$build"
if [[ -n "$seconds" ]]; then
  "$fuzzer" "${common[@]}" -seed=1 -max_total_time="$seconds" "$corpus"
else
  "$fuzzer" "${common[@]}" -seed=1 -runs="$runs" "$corpus"
fi
