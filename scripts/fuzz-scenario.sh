#!/usr/bin/env bash
# Builds the scenario-file fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on the loader, seeded with the
# example scenarios and a few files using every key (fuzz/scenario-seeds/),
# and guided by the format's words (fuzz/scenario.dict).
#
#   scripts/fuzz-scenario.sh               a fixed number of files (about 20 s here), fixed seed
#   scripts/fuzz-scenario.sh --runs N      N files, fixed seed
#   scripts/fuzz-scenario.sh --seconds S   for S seconds
#
# A breach aborts with its reason; libFuzzer saves the input under
# build-fuzz/scenario-artifacts/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

runs=100000
seconds=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; seconds=""; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N | --seconds S]" >&2; exit 2 ;;
  esac
done

fuzzer="$("$root/scripts/build-fuzz-target.sh" telmon_scenario_fuzzer)"
build="$(dirname "$(dirname "$fuzzer")")"  # build-fuzz/
mkdir -p "$build/scenario-artifacts"

# A fresh copy every time, so that a fixed seed makes the same run.
corpus="$build/scenario-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$root"/examples/*.json "$root"/fuzz/scenario-seeds/*.json "$corpus"/

common=(-max_len=8192 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/scenario.dict"
        -artifact_prefix="$build/scenario-artifacts/")
cd "$build"
if [[ -n "$seconds" ]]; then
  "$fuzzer" "${common[@]}" -seed=1 -max_total_time="$seconds" "$corpus"
else
  "$fuzzer" "${common[@]}" -seed=1 -runs="$runs" "$corpus"
fi
