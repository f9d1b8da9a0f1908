# Sourced by the scripts that run one fuzzer for a fixed number of inputs or
# for a time (fuzz-scenario.sh, fuzz-atspi-answers.sh,
# fuzz-process-environment.sh): their options, the build, the run.
#   fuzz_options RUNS "$@"   --runs N | --seconds S (default: RUNS inputs); sets runs, seconds
#   fuzz_build TARGET NAME   builds TARGET; sets fuzzer, build (build-fuzz/), a fresh empty
#                            corpus (build-fuzz/NAME-corpus) and artifacts (build-fuzz/NAME-artifacts/)
#   fuzz_run ARG...          runs the fuzzer with ARG... on the corpus, fixed seed, from build-fuzz/
fuzz_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

fuzz_options() {
  runs="$1"
  seconds=""
  shift
  while (($#)); do
    case "$1" in
      --runs) runs="$2"; seconds=""; shift 2 ;;
      --seconds) seconds="$2"; shift 2 ;;
      *) echo "usage: $0 [--runs N | --seconds S]" >&2; exit 2 ;;
    esac
  done
}

fuzz_build() {
  fuzzer="$("$fuzz_root/scripts/build-fuzz-target.sh" "$1")"
  build="$(dirname "$(dirname "$fuzzer")")"  # build-fuzz/
  artifacts="$build/$2-artifacts/"
  mkdir -p "$artifacts"
  # A fresh corpus every time, so that a fixed seed makes the same run.
  corpus="$build/$2-corpus"
  rm -rf "$corpus"
  mkdir -p "$corpus"
}

fuzz_run() {
  cd "$build"
  if [[ -n "$seconds" ]]; then
    "$fuzzer" "$@" -seed=1 -max_total_time="$seconds" "$corpus"
  else
    "$fuzzer" "$@" -seed=1 -runs="$runs" "$corpus"
  fi
}
