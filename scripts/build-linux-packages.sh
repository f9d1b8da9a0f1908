#!/usr/bin/env bash
# The Linux packages, built as a release publishes them and checked with each
# system's own tools:
#   scripts/build-linux-packages.sh
#  1. a Debian 11 root (scripts/make-debian11-root.sh build, in build-floor-sysroot/);
#  2. the shipped binaries built with its GCC 10 against its libraries
#     (build-floor/: Release, hardened, warnings as errors, prefix /usr), so
#     that they load on every system with glibc 2.28 and libX11 1.6 or later;
#  3. the .deb's dependencies read by dpkg-shlibdeps inside that root, from
#     its own records of the libraries' versions (the build machine's newer
#     ones would ask for a newer libc than the binaries need);
#  4. the .deb and the .rpm (cpack), left in dist/ of the checkout;
#  5. checked: the highest GLIBC_ version each shipped ELF file needs (printed,
#     at most 2.28), no symbol of a newer libX11 than 1.6, lintian without
#     errors or warnings, rpmlint without errors, appstreamcli validate and
#     desktop-file-validate clean; their contents and dependencies printed.
# scripts/check-linux-package.sh installs and runs what this leaves.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sysroot="$root/build-floor-sysroot"
build="$root/build-floor"
dist="$root/dist"
floor=2.28

"$root/scripts/install-packages.sh" cmake make pkg-config nlohmann-json3-dev librsvg2-bin dpkg-dev rpm rpmlint \
  lintian appstream desktop-file-utils binutils

fail() {
  echo "build-linux-packages: $*" >&2
  exit 1
}
work="$(mktemp -d /tmp/telmon-packages.XXXXXX)"
trap 'rm -rf "$work"' EXIT
quietly() {
  "$@" >"$work/command.log" 2>&1 || { cat "$work/command.log" >&2; fail "failed: $*"; }
}

"$root/scripts/make-debian11-root.sh" build "$sysroot"

# The host's own search paths must not reach the root's compiler.
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
quietly env -u LIBRARY_PATH -u CPATH -u CPLUS_INCLUDE_PATH cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-linux-floor.cmake" -DTELMON_FLOOR_SYSROOT="$sysroot" \
  -DCMAKE_BUILD_TYPE=Release -DTELMON_WERROR=ON -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR="lib/$multiarch"
quietly env -u LIBRARY_PATH cmake --build "$build" -j2

# The shipped ELF files, as cmake --install places them.
staging="$sysroot/tmp/telmon-staging"
rm -rf "$staging"
quietly env DESTDIR="$staging" cmake --install "$build" --strip
elf_files=(usr/bin/telmon-captions-launcher "usr/lib/$multiarch/telmon-captions/libtelmon-linux-desktop.so"
  "usr/lib/$multiarch/telmon-captions/libtelmon-gtk-alert.so")

# The floor: no symbol of the C library newer than it, none of libX11's
# after 1.6 (its one newer function is looked up at run time).
highest_glibc() { objdump -T "$1" | { grep -o 'GLIBC_[0-9][0-9.]*' || true; } | sed 's/GLIBC_//' | sort -uV | tail -n 1; }
echo "build-linux-packages: the highest C library version each shipped file needs (at most $floor):"
for file in "${elf_files[@]}"; do
  objdump -T "$staging/$file" >/dev/null || fail "objdump cannot read $file"
  needed="$(highest_glibc "$staging/$file")"
  # The alert library calls GTK only: it asks the C library for nothing versioned.
  if [[ -z "$needed" ]]; then
    echo "  $file: no versioned symbol of the C library"
    continue
  fi
  echo "  $file: GLIBC_$needed"
  [[ "$(printf '%s\n%s\n' "$needed" "$floor" | sort -V | tail -n 1)" == "$floor" ]] ||
    fail "$file needs GLIBC_$needed, newer than the floor, $floor: $(objdump -T "$staging/$file" | grep "GLIBC_$needed")"
  ! objdump -T "$staging/$file" | grep -qw 'UND.*XSetIOErrorExitHandler' ||
    fail "$file links XSetIOErrorExitHandler, which libX11 before 1.7 lacks"
done

# The .deb's dependencies, from the root's records.
mkdir -p "$staging/debian"
printf 'Source: telmon-captions\n\nPackage: telmon-captions\nArchitecture: any\n' >"$staging/debian/control"
chroot "$sysroot" /bin/sh -c 'cd /tmp/telmon-staging && dpkg-shlibdeps -O "$@"' sh "${elf_files[@]}" \
  >"$work/shlibdeps" 2>"$work/shlibdeps.err" || { cat "$work/shlibdeps.err" >&2; fail "dpkg-shlibdeps failed"; }
depends="$(sed -n 's/^shlibs:Depends=//p' "$work/shlibdeps")"
[[ -n "$depends" ]] || fail "dpkg-shlibdeps found no dependency: $(cat "$work/shlibdeps")"
rm -rf "$staging"

# The packages, in dist/ (only these two: an older version's are not left
# beside them; what else dist/ holds, the Windows package, stays).
mkdir -p "$dist"
rm -f "$dist"/telmon-captions_*.deb "$dist"/telmon-captions-*.rpm
quietly cpack --config "$build/CPackConfig.cmake" -G "DEB;RPM" -B "$work/cpack" \
  -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF -D CPACK_DEBIAN_PACKAGE_DEPENDS="$depends"
cp "$work"/cpack/*.deb "$work"/cpack/*.rpm "$dist/"
debs=("$dist"/*.deb)
rpms=("$dist"/*.rpm)
((${#debs[@]} == 1)) && [[ -f "${debs[0]}" ]] || fail "cpack made no single .deb: ${debs[*]}"
((${#rpms[@]} == 1)) && [[ -f "${rpms[0]}" ]] || fail "cpack made no single .rpm: ${rpms[*]}"

# Each system's own checks.
unpacked="$work/unpacked"
dpkg-deb -x "${debs[0]}" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/telmon-captions.desktop" ||
  fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/com.telmon.captions.launcher.metainfo.xml" \
  >"$work/appstream" 2>&1 || { cat "$work/appstream" >&2; fail "appstreamcli refused the metadata"; }
lintian_status=0
lintian --fail-on error,warning --display-info "${debs[0]}" >"$work/lintian" 2>&1 || lintian_status=$?
echo "build-linux-packages: lintian $(basename "${debs[0]}"):"
sed 's/^/  /' "$work/lintian"
((lintian_status == 0)) || fail "lintian found errors or warnings"
rpmlint_status=0
rpmlint --config "$root/packaging/linux/rpmlint.toml" "${rpms[0]}" >"$work/rpmlint" 2>&1 || rpmlint_status=$?
echo "build-linux-packages: rpmlint $(basename "${rpms[0]}"):"
sed 's/^/  /' "$work/rpmlint"
# rpmlint exits 64 when it found errors, 66 when also badness; warnings alone do not fail it.
((rpmlint_status == 0)) || fail "rpmlint found errors (status $rpmlint_status)"

echo "build-linux-packages: $(basename "${debs[0]}") and $(basename "${rpms[0]}") in $dist"
echo "  .deb Depends: $(dpkg-deb -f "${debs[0]}" Depends)"
echo "  .rpm Requires: $(rpm -qp --requires "${rpms[0]}" 2>/dev/null | grep -v '^rpmlib(' | paste -sd ' ' -)"
echo "  .rpm files: $(rpm -qpl "${rpms[0]}" 2>/dev/null | grep -v '/\.build-id' | paste -sd ' ' -)"
