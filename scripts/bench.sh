#!/usr/bin/env bash
# Builds the benchmark optimised (-O2, no sanitizers) and prints one markdown
# table: a launch's CPU time, platform reads and objects created on the example
# scenarios; a look for the Console and a whole launch as the window tree grows;
# and the whole process (`telmon-captions-launcher --check`) against /bin/true.
# All figures are medians of one run; ratios are taken within that run.
#   scripts/bench.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-packages.sh" cmake make g++ nlohmann-json3-dev pkg-config libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libbenchmark-dev hyperfine jq

build="$root/build-bench"
cmake -S "$root" -B "$build" -DTELMON_BENCHMARK=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j2 --target telmon_launch_benchmark telmon-captions-launcher >/dev/null

echo "running the benchmark (a few minutes)..." >&2
"$build/bench/telmon_launch_benchmark" --benchmark_out="$build/benchmark.json" --benchmark_out_format=json \
  >"$build/benchmark.log" 2>&1 || { cat "$build/benchmark.log" >&2; exit 1; }
if grep -q "ERROR OCCURRED" "$build/benchmark.log" || jq -e '[.benchmarks[] | select(.error_occurred)] | length > 0' \
  "$build/benchmark.json" >/dev/null; then
  grep "ERROR OCCURRED" "$build/benchmark.log" >&2 || true
  echo "the benchmark reported an error" >&2
  exit 1
fi

echo "timing the whole process with hyperfine..." >&2
hyperfine -N --warmup 20 --runs 300 --export-json "$build/hyperfine.json" \
  "$build/telmon-captions-launcher --check" "/bin/true" >"$build/hyperfine.log" 2>&1 \
  || { cat "$build/hyperfine.log" >&2; exit 1; }

cpu="$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo "Machine: $cpu, $(nproc) cores ($(grep -c '^processor' /proc/cpuinfo) logical CPUs in /proc/cpuinfo), $(uname -sr); $(date -u '+%Y-%m-%d %H:%M UTC')."
echo "Launch times are CPU time inside the process and include the simulated desktop's own work (its journal"
echo "and objects); building each simulated desktop is not timed. Pauses move only the virtual clock."
echo
jq -r --slurpfile hf "$build/hyperfine.json" '
  def r2: . * 100 | round / 100;
  def median(prefix): [.benchmarks[] | select(.aggregate_name == "median" and (.run_name | startswith(prefix)))];
  def row(what; goal; met): "| \(what) | \(.cpu_time | r2) µs | \(.reads) | \(.objects) | \(.cpu_time * 1000 / .reads | round) ns | \(goal) | \(met) |";
  def plural(n; word): "\(n) \(word)\(if n == "1" then "" else (if word == "child" then "ren" else "s" end) end)";
  def shape: (.run_name | capture("windows:(?<w>[0-9]+)/children:(?<c>[0-9]+)")) as $s
    | "\(plural($s.w; "window")) × \(plural($s.c; "child"))";
  # The growth exponent: the least-squares slope of log(time) against log(reads); 1 is linear.
  def exponent: map([(.reads | log), (.cpu_time | log)]) as $p | ($p | length) as $n
    | ($p | map(.[0]) | add / $n) as $mx | ($p | map(.[1]) | add / $n) as $my
    | ($p | map((.[0] - $mx) * (.[1] - $my)) | add) / ($p | map((.[0] - $mx) * (.[0] - $mx)) | add);
  def exponentRow(what; rows): (rows | exponent) as $e
    | "| \(what) | \($e | r2) | | | | 1 (linear), at most 1.15 | \(if $e <= 1.15 then "yes" else "no" end) |";
  ($hf[0].results[0].median * 1000) as $check
  | ($hf[0].results[1].median * 1000) as $true
  | "| Measure | Median | Platform reads | Objects created | Time per read | Goal | Met |",
    "|---|---|---|---|---|---|---|",
    (median("exampleLaunch/") | .[] | row("Launch, examples/\(.run_name | capture("exampleLaunch/(?<n>[a-z_]+)").n | gsub("_"; "-")).json";
                                          "< 50 µs"; if .cpu_time < 50 then "yes" else "no" end)),
    (median("look/") | .[] | row("One look, \(shape), none of them the Console"; "reads as counted"; "yes")),
    (median("launchConsoleLast/") | .[] | row("Launch, \(shape), the last window the Console"; "reads as counted"; "yes")),
    exponentRow("Growth exponent of a look: time against reads"; median("look/")),
    exponentRow("Growth exponent of a launch: time against reads"; median("launchConsoleLast/")),
    "| `telmon-captions-launcher --check`, whole process (wall) | \($check | r2) ms | | | | | |",
    "| `/bin/true`, whole process (wall) | \($true | r2) ms | | | | | |",
    "| `--check` ÷ `/bin/true` | \($check / $true | r2)× | | | | at most 2× | \(if $check / $true <= 2 then "yes" else "no" end) |"
' "$build/benchmark.json"
