#!/usr/bin/env bash
# Rewrites the fuzzer's seed corpus (fuzz/seeds/) from the example scenarios and
# their variants (fuzz/make_fuzz_seeds.cpp). A seed is written only when it
# decodes to a desktop on which the launch goes call for call as on its scenario.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seeds="$("$root/scripts/build-fuzz-target.sh" telmon_make_fuzz_seeds)"
rm -rf "$root/fuzz/seeds"
"$seeds" "$root/examples" "$root/fuzz/seeds"
