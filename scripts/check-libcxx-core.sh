#!/usr/bin/env bash
# Builds the portable core (telmon_launcher_core: the launch sequence, the
# Console, the command, the alert) with clang against LLVM's libc++, the
# standard library Apple's toolchain ships, in its own build directory with
# the project's warnings-are-errors set. The tests build with GCC's libstdc++,
# which has C++20 library parts libc++ got later (std::ranges algorithms among
# them): a construct the oldest supported Xcode lacks fails here, not on a Mac.
#
# Debian's libc++ is LLVM 14's, the one of Xcode 14's era (the oldest Xcode
# docs/building-on-macos.md supports); the probe below keeps it honest.
# Needs Debian's clang, libc++-dev, libc++abi-dev, cmake, make and
# nlohmann-json3-dev (the Linux configure step looks for it); installs nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-libcxx"

fail() {
  echo "libc++ build of the core: FAILED: $*" >&2
  exit 1
}

# The library must be one that still lacks what Xcode 14's lacks; a newer one
# would let such a construct through.
probe='#include <algorithm>
#include <array>
int main() { std::array<int, 1> a{}; return *std::ranges::find(a, 0); }'
if clang++ -stdlib=libc++ -std=c++20 -fsyntax-only -x c++ - <<<"$probe" 2>/dev/null; then
  fail "this libc++ has std::ranges::find; it is newer than Xcode 14's, so the check would miss what that lacks"
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF -DTELMON_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-stdlib=libc++" >/dev/null
cmake --build "$build" -j2 --target telmon_launcher_core

# Every source of the core went through libc++, not only some.
core_sources=$(grep -c '"command": "[^"]*telmon_launcher_core\.dir/' "$build/compile_commands.json" || true)
with_libcxx=$(grep -c '"command": "[^"]*-stdlib=libc++[^"]*telmon_launcher_core\.dir/' "$build/compile_commands.json" || true)
[[ "$core_sources" -gt 0 && "$with_libcxx" -eq "$core_sources" ]] ||
  fail "only ${with_libcxx} of ${core_sources} core sources were compiled with -stdlib=libc++"

version=$(clang++ -stdlib=libc++ -x c++ -E -dM - <<<'#include <version>' | awk '/define _LIBCPP_VERSION /{print $3}')
echo "libc++ build of the core: passed (${core_sources} sources, libc++ ${version})"
