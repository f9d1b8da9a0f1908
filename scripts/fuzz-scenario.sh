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

"$root/scripts/install-packages.sh" cmake make clang libclang-rt-14-dev nlohmann-json3-dev

# The same build directory and configuration as scripts/fuzz.sh.
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTELMON_FUZZ=ON -DBUILD_TESTING=OFF -DTELMON_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
cmake --build "$build" -j2 --target telmon_scenario_fuzzer
fuzzer="$build/fuzz/telmon_scenario_fuzzer"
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
