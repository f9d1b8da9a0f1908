#!/usr/bin/env bash
# Compile check of the macOS adapter on a machine without Apple's SDK.
#
# Every adapter source is parsed and type-checked (syntax only, warnings are
# errors) by clang's Objective-C++ front end against GNUstep's Foundation and
# AppKit headers and LLVM's libc++ (Apple's C++ library). What only Apple has
# (Core Foundation, Accessibility, Quartz events, a few newer AppKit methods)
# comes from tests/macos-check/apple_declarations.h, force-included, with
# Apple's availability measured against the deployment target of
# CMakeLists.txt. What a green check does not prove is listed at the top of
# that header. Two probes then make sure the check still has teeth. Last,
# scripts/check-macos-bundle.sh checks the app's Info.plist, icon and licence.
#
# Needs Debian's clang, libc++-dev, libgnustep-gui-dev and gnustep-make (which
# brings gobjc and its Objective-C runtime headers), and what the bundle check
# needs (librsvg2-bin, icnsutils, python3); installs nothing.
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

# GCC's include directory holds the Objective-C runtime headers, but also a
# stddef.h that clashes with clang's under libc++: only objc/ is taken from it.
gcc_headers="$(gcc -print-file-name=include)"
[[ -f "${gcc_headers}/objc/objc.h" ]] ||
  fail "no Objective-C runtime headers under ${gcc_headers} (gnustep-make's gobjc brings them)"
objc_runtime_headers="$(mktemp -d)"
trap 'rm -rf "${objc_runtime_headers}"' EXIT
ln -s "${gcc_headers}/objc" "${objc_runtime_headers}/objc"

# The deployment target, as the declarations' availability marks count it.
read -r target_major target_minor < <(sed -n \
  's/^set(CMAKE_OSX_DEPLOYMENT_TARGET "\([0-9]*\)\.\([0-9]*\)".*/\1 \2/p' CMakeLists.txt)
[[ -n "${target_major:-}" && -n "${target_minor:-}" ]] ||
  fail "no CMAKE_OSX_DEPLOYMENT_TARGET \"<major>.<minor>\" in CMakeLists.txt"
macos_target=$((target_major * 10000 + target_minor * 100))

# The warning set telmon_warnings() applies in the top-level CMakeLists.txt,
# which the Mac build uses for the adapter too; keep the two the same.
warnings=(-Werror -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor)

declarations="tests/macos-check/apple_declarations.h"
[[ -f "${declarations}" ]] || fail "missing ${declarations}"

shopt -s nullglob
sources=(src/platform/macos/*.mm src/shell/main_macos.mm)
shopt -u nullglob
[[ ${#sources[@]} -ge 2 ]] || fail "expected the adapter and main_macos.mm, found: ${sources[*]:-nothing}"

# compile TARGET SOURCE: the check of one source for a deployment target.
compile() {
  clang++ -x objective-c++ -std=c++20 -stdlib=libc++ -fsyntax-only -fno-objc-arc \
    "${warnings[@]}" \
    "${gnustep_flags[@]}" \
    -isystem "${objc_runtime_headers}" \
    -I src \
    -DTELMON_CHECK_MACOS_TARGET="$1" \
    -include "${declarations}" \
    "$2"
}

checked=0
for source in "${sources[@]}"; do
  [[ -f "${source}" ]] || fail "missing ${source}"
  echo "checking ${source} (macOS ${target_major}.${target_minor})"
  compile "${macos_target}" "${source}" || fail "${source} does not compile"
  checked=$((checked + 1))
done

# Probe 1: the availability marks are live. For a target older than anything
# the adapter uses, the adapter must be refused for that very reason.
if output=$(compile 100100 src/platform/macos/macos_platform.mm 2>&1); then
  fail "the adapter compiles for macOS 10.1: the availability marks are not applied"
fi
grep -q "is unavailable: introduced in macOS .*, after the deployment target" <<<"${output}" ||
  fail "the adapter fails for macOS 10.1, but not for availability: ${output}"

# Probe 2: the activation policy is Apple's fixed-type enum, which C++ does not
# make from a plain integer (GNUstep's own is a plain NSInteger).
probe="$(mktemp --suffix=.mm -p "${objc_runtime_headers}")"
cat >"${probe}" <<'PROBE'
void probe() { static_cast<void>([[NSApplication sharedApplication] setActivationPolicy:1]); }
PROBE
if compile "${macos_target}" "${probe}" >/dev/null 2>&1; then
  fail "a plain integer passes as an NSApplicationActivationPolicy: the enum is not Apple's kind"
fi

echo "macOS adapter compile check: passed (${checked} files for macOS ${target_major}.${target_minor}, 2 probes)"

"${repo_root}/scripts/check-macos-bundle.sh"
