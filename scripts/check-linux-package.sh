#!/usr/bin/env bash
# The Linux installation, end to end:
#   scripts/check-linux-package.sh [FLOOR_BUILD [E2E_BUILD]]
#
# From the shipped build FLOOR_BUILD (default build-floor) and the .deb in
# dist/, both left by scripts/build-linux-packages.sh (run first when either
# is missing): `cmake --install` into a DESTDIR (the files, the desktop entry
# valid and naming the installed launcher), then the package's fields, its
# files and its dependencies. The package is installed here, and the
# installed launcher runs: `--check` (loading no desktop library), once
# without a display (through its installed desktop module), and once against
# the stand-in Resolve on a headless desktop, where its failure alert must
# come from the installed alert library (tests/e2e/installed-launch.sh). Then
# it is installed with apt-get into a Debian 11 root (glibc 2.31, libX11
# 1.7.2; scripts/make-debian11-root.sh bare), which fetches what its
# dependencies name, and runs there: `--check`, and without a display through
# its desktop module. The stand-in and the bus probe come from E2E_BUILD
# (default build-test, configured as the test command does when it is
# missing). The package is removed again, and every temporary folder, on
# every exit path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
release="${1:-$root/build-floor}"
e2e="${2:-$root/build-test}"
package=telmon-captions

"$root/scripts/install-packages.sh" cmake make g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
  libatspi2.0-dev libdbus-1-dev libx11-dev libxtst-dev libgtk-3-dev qtbase5-dev libluajit-5.1-dev \
  dpkg-dev desktop-file-utils xvfb at-spi2-core dbus-daemon dbus-bin x11-utils

# Removing the package at the end must not remove a user's own installation.
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
  echo "check-linux-package: $package is already installed here; remove it first (dpkg -r $package)" >&2
  exit 1
fi

work="$(mktemp -d /tmp/telmon-package.XXXXXX)"
installed=""

# dpkg fails at once while another package manager holds its lock: this tries
# again, at most TELMON_APT_LOCK_TIMEOUT seconds (as scripts/install-packages.sh
# waits), and prints dpkg's output only when it fails.
run_dpkg() {
  local log="$work/dpkg.log" deadline=$((SECONDS + ${TELMON_APT_LOCK_TIMEOUT:-600}))
  until dpkg "$@" >"$log" 2>&1; do
    if ! grep -q "lock" "$log" || ((SECONDS >= deadline)); then
      cat "$log" >&2
      return 1
    fi
    sleep 1
  done
}

old_root=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [[ -n "$installed" ]] && dpkg-query -W "$package" >/dev/null 2>&1; then
    run_dpkg -r "$package" || { echo "check-linux-package: could not remove $package" >&2; status=1; }
  fi
  if [[ -n "$old_root" ]] && mountpoint -q "$old_root/proc"; then umount "$old_root/proc" || status=1; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "check-linux-package: $*" >&2
  exit 1
}

# Prints a command's output only when it fails.
quietly() {
  local log="$work/command.log"
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}

# The shipped build and its packages; the stand-in and the probe for the headless launch.
if [[ ! -e "$release/CMakeCache.txt" ]] || ! compgen -G "$root/dist/*.deb" >/dev/null; then
  "$root/scripts/build-linux-packages.sh"
fi
if [[ ! -e "$e2e/CMakeCache.txt" ]]; then
  quietly cmake -S "$root" -B "$e2e" -DCMAKE_BUILD_TYPE=Debug -DTELMON_SANITIZE=ON -DTELMON_WERROR=ON -DTELMON_E2E=ON
fi
quietly cmake --build "$e2e" -j2 --target telmon_stand_in_resolve telmon_desktop_probe

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")"
[[ -n "$version" ]] || fail "no project version in $release/CMakeCache.txt"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
# What the launcher installs (the doc folder and lintian's overrides are
# Debian's; the .rpm places them otherwise: scripts/build-linux-packages.sh).
expected_files="$(
  {
    printf '%s\n' bin/telmon-captions-launcher "lib/$multiarch/telmon-captions/libtelmon-gtk-alert.so" \
      "lib/$multiarch/telmon-captions/libtelmon-linux-desktop.so" share/applications/telmon-captions.desktop \
      share/doc/telmon-captions/changelog.Debian.gz share/doc/telmon-captions/copyright \
      share/icons/hicolor/scalable/apps/telmon-captions.svg share/lintian/overrides/telmon-captions \
      share/man/man1/telmon-captions-launcher.1.gz share/metainfo/com.telmon.captions.launcher.metainfo.xml
    for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/telmon-captions.png"; done
  } | LC_ALL=C sort
)"

# Regular files under a folder, relative to it, sorted.
files_under() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# The entry must be valid and start the launcher at the given path.
check_desktop_entry() {
  desktop-file-validate "$1" || fail "desktop-file-validate refused $1"
  grep -qxF "Exec=$2" "$1" || fail "$1 does not start $2: $(grep '^Exec=' "$1")"
}

# 1. cmake --install, with a prefix of its own, into a DESTDIR.
quietly env DESTDIR="$work/destdir" cmake --install "$release" --prefix /opt/telmon
[[ "$(files_under "$work/destdir")" == "$(sed 's|^|opt/telmon/|' <<<"$expected_files")" ]] ||
  fail "cmake --install placed: $(files_under "$work/destdir")"
check_desktop_entry "$work/destdir/opt/telmon/share/applications/telmon-captions.desktop" \
  /opt/telmon/bin/telmon-captions-launcher

# 2. The package: its fields, its files (nothing else), its dependencies.
debs=("$root"/dist/*.deb)
((${#debs[@]} == 1)) && [[ -f "${debs[0]}" ]] || fail "dist/ holds no single .deb: ${debs[*]}"
deb="${debs[0]}"
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I cannot read $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == "$package" ]] || fail "package name $(field Package)"
# The launcher's version, packaged for the first time.
[[ "$(field Version)" == "$version-1" ]] || fail "package version $(field Version), not the launcher's $version-1"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "architecture $(field Architecture)"
grep -q "DaVinci Resolve" <<<"$(field Description)" || fail "no description: $(field Description)"
packaged="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | LC_ALL=C sort)"
[[ "$packaged" == "$expected_files" ]] || fail "the package holds: $packaged"
depends="$(field Depends)"
depended="$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')"
# What the launcher, its desktop module and its alert library link: found by dpkg-shlibdeps.
for library in libc6 libglib2.0-0 libdbus-1-3 libx11-6 libxtst6 libgtk-3-0; do
  grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: $depends"
done
# The launcher and its desktop module link the C++ library in (a Release build); nothing loads the shared one.
! grep -qxF libstdc++6 <<<"$depended" || fail "Depends names libstdc++6, which nothing installed links: $depends"
# Nothing the tests or tools link.
! grep -qiE "qt|luajit|gtest|gmock|benchmark" <<<"$depends" || fail "Depends names a test's library: $depends"

# 3. Installed here: dpkg refuses it unless every dependency is installed.
installed=yes
run_dpkg -i "$deb" || fail "dpkg -i $deb failed"
launcher=/usr/bin/telmon-captions-launcher
check_desktop_entry /usr/share/applications/telmon-captions.desktop "$launcher"

# 4. The installed launcher: its version line, exactly, and status 0.
version_line="$("$launcher" --check)" || fail "--check exited with status $?"
[[ "$version_line" == "Telmon Captions native launcher $version" ]] || fail "--check printed: $version_line"
# The probe loads none of the desktop's libraries (the loader's own list of what it opened).
loaded="$(LD_DEBUG=files "$launcher" --check 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\) \[.*/\1/p' | sort -u)"
[[ -n "$loaded" ]] || fail "LD_DEBUG=files showed no library loaded by --check"
! grep -qE "telmon|atspi|glib|gio|gobject|dbus|X11|Xtst|gtk" <<<"$loaded" ||
  fail "--check loaded a desktop library: $(tr '\n' ' ' <<<"$loaded")"
# The C library alone, with libdl, where the loader's functions live before
# glibc 2.34 (the launcher is built for 2.28): each further one (the maths
# library, a shared C++ library) costs the probe a noticeable part of a bare
# process's start.
[[ "$(sed 's|.*/||' <<<"$loaded" | LC_ALL=C sort | paste -sd ' ' -)" == "libc.so.6 libdl.so.2" ]] ||
  fail "--check loaded more than the C library and libdl: $(tr '\n' ' ' <<<"$loaded")"

# A launch speaks AT-SPI over libdbus: the desktop module loads neither AT-SPI's
# library nor GLib (the alert library alone brings GLib, with GTK).
module="/usr/lib/$multiarch/telmon-captions/libtelmon-linux-desktop.so"
! ldd "$module" | grep -qE "libatspi|libglib|libgobject" ||
  fail "the desktop module loads AT-SPI's library or GLib: $(ldd "$module" | tr '\n' ' ')"

# Without a display: status 1, the no-display sentence on standard error.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" >"$work/no-display.out" 2>"$work/no-display.err" || status=$?
((status == 1)) || fail "without a display the launcher exited with status $status, not 1"
# The sentence begins with the program's name: it stands on its own line, not after "Telmon Captions: ".
[[ "$(head -n 1 "$work/no-display.err")" == "Telmon Captions needs a graphical desktop, but no X display could be opened."* ]] ||
  fail "without a display, standard error held: $(cat "$work/no-display.err")"
[[ ! -s "$work/no-display.out" ]] || fail "without a display the launcher wrote to standard output"

# 5. One real, failing launch on a headless desktop: the dialog over the bus.
export LSAN_OPTIONS="suppressions=$root/tests/e2e/lsan.supp:print_suppressions=0"
"$root/tests/e2e/headless-session.sh" -- "$root/tests/e2e/installed-launch.sh" "$launcher" "$e2e" ||
  fail "the installed launcher's launch on a headless desktop failed"

# 6. On Debian 11, the oldest system at hand: installed with apt-get, which
# must find everything the launcher needs from the package's dependencies
# alone; the launcher answers there, and its desktop module loads (the
# no-display sentence is the module's).
bare="$root/build-debian11-root"
"$root/scripts/make-debian11-root.sh" bare "$bare"
old_root="$work/debian11"
cp -a "$bare" "$old_root"
cp "$deb" "$old_root/tmp/"
mount -t proc proc "$old_root/proc"
in_old_root() { chroot "$old_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
quietly in_old_root apt-get -o Acquire::Retries=3 update
quietly in_old_root env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3 install -y \
  --no-install-recommends "/tmp/$(basename "$deb")"
old_system="$(in_old_root dpkg-query -W -f='${Package} ${Version}, ' libc6 libx11-6 libgtk-3-0)"
old_version_line="$(in_old_root "$launcher" --check)" || fail "on Debian 11, --check exited with status $?"
[[ "$old_version_line" == "Telmon Captions native launcher $version" ]] || fail "on Debian 11, --check printed: $old_version_line"
status=0
in_old_root "$launcher" >"$work/old-no-display.out" 2>"$work/old-no-display.err" || status=$?
((status == 1)) || fail "on Debian 11 without a display the launcher exited with status $status, not 1: $(cat "$work/old-no-display.err")"
[[ "$(cat "$work/old-no-display.err")" == "$(cat "$work/no-display.err")" ]] ||
  fail "on Debian 11 without a display, standard error held: $(cat "$work/old-no-display.err")"
umount "$old_root/proc"

echo "check-linux-package: $(basename "$deb") built, inspected, installed, run and removed"
echo "  on Debian 11 (${old_system%, }): installed with apt-get; --check and the desktop module answered"
echo "  files: $(sed "s|^|/usr/|" <<<"$packaged" | tr "\n" " ")"
echo "  Depends: $depends"
