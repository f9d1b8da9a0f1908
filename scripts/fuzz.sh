#!/usr/bin/env bash
# Builds the launch fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it: first over every saved regression,
# then from the seed corpus.
#
#   scripts/fuzz.sh                  a fixed number of desktops (about a minute here), fixed seed
#   scripts/fuzz.sh --runs N         N desktops, fixed seed
#   scripts/fuzz.sh --seconds S      for S seconds, e.g. --seconds 3600
#   options: --jobs J (parallel fuzzers, at most the cores), --corpus DIR (a corpus kept between runs)
#
# A breach aborts with its reason and journal; libFuzzer saves the input under
# build-fuzz/artifacts/. Minimise it with
#   build-fuzz/fuzz/telmon_launch_fuzzer -minimize_crash=1 -runs=100000 <input>
# and keep it in fuzz/regressions/ once it is understood.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

runs=200000  # about 35 s on a 2-core Xeon; the count, not the time, keeps CI runs alike
seconds=""
jobs=1
corpus=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; seconds=""; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N | --seconds S] [--jobs J] [--corpus DIR]" >&2; exit 2 ;;
  esac
done

fuzzer="$("$root/scripts/build-fuzz-target.sh" telmon_launch_fuzzer)"
build="$(dirname "$(dirname "$fuzzer")")"  # build-fuzz/
mkdir -p "$build/artifacts"
common=(-max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/")

shopt -s nullglob
regressions=("$root"/fuzz/regressions/*)
if ((${#regressions[@]})); then
  echo "replaying ${#regressions[@]} saved regressions"
  "$fuzzer" "${common[@]}" "${regressions[@]}"
fi

if [[ -z "$corpus" ]]; then
  # A fresh copy every time, so that a fixed seed makes the same run.
  corpus="$build/corpus"
  rm -rf "$corpus"
fi
mkdir -p "$corpus"
cp -n "$root"/fuzz/seeds/* "$corpus"/

cd "$build"  # -jobs writes its logs (fuzz-<n>.log) here
if [[ -n "$seconds" ]]; then
  if ((jobs > 1)); then
    # Each job fuzzes for the whole time with a seed of its own, sharing the corpus.
    "$fuzzer" "${common[@]}" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" "$corpus"
  else
    "$fuzzer" "${common[@]}" -seed=1 -max_total_time="$seconds" "$corpus"
  fi
else
  "$fuzzer" "${common[@]}" -seed=1 -runs="$runs" "$corpus"
fi
