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

source "$root/scripts/fuzz-common.sh"
fuzz_options 100000 "$@"
fuzz_build telmon_scenario_fuzzer scenario
cp "$root"/examples/*.json "$root"/fuzz/scenario-seeds/*.json "$corpus"/
fuzz_run -max_len=8192 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/fuzz/scenario.dict" \
  -artifact_prefix="$artifacts"
