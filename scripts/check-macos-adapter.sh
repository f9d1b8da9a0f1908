#!/usr/bin/env bash
# Compile check of the macOS adapter on a machine without Apple's SDK.
#
# Every adapter source is parsed and type-checked (syntax only, warnings are
# errors) by clang's Objective-C++ front end against GNUstep's Foundation and
# AppKit headers. What only Apple has (Core Foundation, Accessibility, Quartz
# events, a few newer AppKit methods) comes from tests/macos-check/
# apple_declarations.h, force-included.
#
# Needs Debian's clang, libgnustep-gui-dev and gnustep-make (which brings
# gobjc and its Objective-C runtime headers); this script installs nothing.
# Exits non-zero on the first failure.

set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${repo_root}"

fail() {
  echo "macOS adapter compile check: FAILED: $*" >&2
  exit 1
}

for tool in clang++ gnustep-config gcc; do
  command -v "${tool}" >/dev/null 2>&1 ||
    fail "'${tool}' not found (install Debian's clang, libgnustep-gui-dev and gnustep-make)"
done

# GNUstep's flags, minus what does not belong in this check: dependency files
# (-MMD/-MP would write .d files here), the current directory as an include
# path, and its warning switches (-Wno-import among them), so that the
# warnings are exactly those of the Mac build. Its header directories become
# system directories: warnings inside GNUstep's own headers are not ours.
gnustep_flags=()
read -r -a raw_flags <<<"$(gnustep-config --objc-flags)"
for flag in "${raw_flags[@]}"; do
  case "${flag}" in
    -MMD | -MP | -I. | -W*) ;;
    -I*) gnustep_flags+=(-isystem "${flag#-I}") ;;
    *) gnustep_flags+=("${flag}") ;;
  esac
done

objc_runtime_headers="$(gcc -print-file-name=include)"
[[ -f "${objc_runtime_headers}/objc/objc.h" ]] ||
  fail "no Objective-C runtime headers under ${objc_runtime_headers} (gnustep-make's gobjc brings them)"

# The warning set telmon_warnings() applies in the top-level CMakeLists.txt,
# which the Mac build uses for the adapter too; keep the two the same.
warnings=(-Werror -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor)

declarations="tests/macos-check/apple_declarations.h"
[[ -f "${declarations}" ]] || fail "missing ${declarations}"

shopt -s nullglob
sources=(src/platform/macos/*.mm src/shell/main_macos.mm)
shopt -u nullglob
[[ ${#sources[@]} -ge 2 ]] || fail "expected the adapter and main_macos.mm, found: ${sources[*]:-nothing}"

checked=0
for source in "${sources[@]}"; do
  [[ -f "${source}" ]] || fail "missing ${source}"
  echo "checking ${source}"
  clang++ -x objective-c++ -std=c++20 -fsyntax-only -fno-objc-arc \
    "${warnings[@]}" \
    "${gnustep_flags[@]}" \
    -isystem "${objc_runtime_headers}" \
    -I src \
    -include "${declarations}" \
    "${source}" || fail "${source} does not compile"
  checked=$((checked + 1))
done

echo "macOS adapter compile check: passed (${checked} files)"
