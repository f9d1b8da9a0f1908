#!/usr/bin/env bash
# Rewrites the fuzzer's seed corpus (fuzz/seeds/) from the example scenarios and
# their variants (fuzz/make_fuzz_seeds.cpp). A seed is written only when it
# decodes to a desktop on which the launch goes call for call as on its scenario.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-packages.sh" cmake make clang libclang-rt-14-dev nlohmann-json3-dev pkg-config libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTELMON_FUZZ=ON -DBUILD_TESTING=OFF -DTELMON_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
cmake --build "$build" -j2 --target telmon_make_fuzz_seeds
rm -rf "$root/fuzz/seeds"
"$build/fuzz/telmon_make_fuzz_seeds" "$root/examples" "$root/fuzz/seeds"
