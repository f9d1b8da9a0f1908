#!/usr/bin/env bash
# Builds everything and runs every check: the unit and scenario tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the compile check of the
# macOS adapter, and a bounded run of the fuzzer (a fixed number of desktops).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libx11-dev libxtst-dev xvfb \
  libluajit-5.1-dev clang libclang-rt-14-dev libgnustep-gui-dev gnustep-make libc++-dev libc++abi-dev
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DTELMON_SANITIZE=ON
cmake --build "$root/build-test" -j2
"$root/scripts/check-macos-adapter.sh"
"$root/scripts/check-libcxx-core.sh"
"$root/scripts/fuzz.sh"
# Last, so that its summary closes the output.
ctest --test-dir "$root/build-test" -j2 --output-on-failure
