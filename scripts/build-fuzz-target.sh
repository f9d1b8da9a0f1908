#!/usr/bin/env bash
# Builds one target of the fuzz build (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors) in build-fuzz/, which every
# fuzz script shares, installing what configuring the project needs; prints
# the path of the built program on standard output, the build's own output
# going to standard error.
#   scripts/build-fuzz-target.sh TARGET
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$1"
"$root/scripts/install-packages.sh" cmake make clang libclang-rt-14-dev nlohmann-json3-dev pkg-config \
  libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev >&2
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTELMON_FUZZ=ON -DBUILD_TESTING=OFF -DTELMON_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
cmake --build "$build" -j2 --target "$target" >&2
echo "$build/fuzz/$target"
