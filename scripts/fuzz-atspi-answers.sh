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

source "$root/scripts/fuzz-common.sh"
fuzz_options 1000000 "$@"  # about 15 s here
fuzz_build telmon_atspi_answers_fuzzer atspi
"$fuzzer" --write-seeds "$corpus"

common=(-max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts")
# Every answer that once broke a reader, first.
shopt -s nullglob
regressions=("$root"/fuzz/atspi-regressions/*)
if ((${#regressions[@]})); then
  echo "replaying ${#regressions[@]} saved answers"
  "$fuzzer" "${common[@]}" "${regressions[@]}"
fi
fuzz_run "${common[@]}"
