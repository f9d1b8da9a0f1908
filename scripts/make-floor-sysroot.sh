#!/usr/bin/env bash
# Makes the root the shipped Linux binaries are built against:
#   scripts/make-floor-sysroot.sh ROOT
# Debian 11 "bullseye" (glibc 2.31, GCC 10's libstdc++, libX11 1.7.2, GTK
# 3.24), the oldest Debian the package registry still serves: the headers and
# libraries the launcher, its desktop module and its alert library link, with
# what they depend on, unpacked (nothing is run inside it). Absolute symbolic
# links are made relative, so that they resolve inside ROOT when a linker
# follows them from outside. A ROOT made from the same list is kept as it is.
#
# Debian's archive from the machine's own apt sources (the suite replaced),
# signed as Debian signs it: mmdebstrap checks the release with the archive
# keyring.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: make-floor-sysroot.sh ROOT}"
suite=bullseye
packages=g++-10,libc6-dev,libstdc++-10-dev,libgtk-3-dev,libdbus-1-dev,libatspi2.0-dev,libx11-dev,libxtst-dev
stamp="$target/.telmon-floor-sysroot"
wanted="$suite $packages"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then exit 0; fi
"$root/scripts/install-packages.sh" mmdebstrap debian-archive-keyring

# The first Debian archive among the machine's sources (not its security one).
mirror="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 !~ /security/ {print $1; exit}')"
[[ -n "$mirror" ]] || { echo "make-floor-sysroot: no Debian archive in this machine's apt sources" >&2; exit 1; }

rm -rf "$target"
log="$(mktemp /tmp/telmon-sysroot.XXXXXX)"
trap 'rm -f "$log"' EXIT
if ! mmdebstrap --variant=extract --include="$packages" --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
  "$suite" "$target" "$mirror" >"$log" 2>&1; then
  cat "$log" >&2
  echo "make-floor-sysroot: mmdebstrap could not make the $suite root" >&2
  exit 1
fi

# /lib64/ld-linux-x86-64.so.2 -> /lib/x86_64-linux-gnu/ld-2.31.so becomes
# ../lib/x86_64-linux-gnu/ld-2.31.so, and so on.
while IFS= read -r -d '' link; do
  destination="$(readlink "$link")"
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$target$destination")" "$link"
done < <(find "$target" -type l -lname '/*' -print0)
echo "$wanted" >"$stamp"
