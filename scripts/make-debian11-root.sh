#!/usr/bin/env bash
# Makes a Debian 11 "bullseye" root, the oldest Debian the package registry
# still serves (glibc 2.31, GCC 10, libX11 1.7.2, GTK 3.24):
#   scripts/make-debian11-root.sh build ROOT   the root the shipped Linux binaries
#                                              are built against (cmake/toolchain-linux-floor.cmake):
#                                              GCC 10, the headers and libraries the launcher, its
#                                              desktop module and its alert library link, and dpkg-dev,
#                                              whose dpkg-shlibdeps reads the packages' dependencies
#                                              from this root's own records
#   scripts/make-debian11-root.sh bare ROOT    a minimal system with apt, to install the .deb into
# Absolute symbolic links are made relative, so that they resolve inside ROOT
# when the host's linker follows them from outside. A ROOT made for the same
# list is kept as it is.
#
# Debian's archive from the machine's own apt sources (the suite replaced);
# mmdebstrap checks the release's signature with Debian's archive keyring.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:?usage: make-debian11-root.sh build|bare ROOT}"
target="${2:?usage: make-debian11-root.sh build|bare ROOT}"
suite=bullseye
case "$kind" in
  build) packages=g++-10,libc6-dev,libstdc++-10-dev,libgtk-3-dev,libdbus-1-dev,libatspi2.0-dev,libx11-dev,libxtst-dev,dpkg-dev ;;
  bare) packages="" ;;
  *) echo "make-debian11-root: build or bare, not $kind" >&2; exit 2 ;;
esac
stamp="$target/.telmon-root"
wanted="$suite $kind $packages"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then exit 0; fi
"$root/scripts/install-packages.sh" mmdebstrap debian-archive-keyring

# The first Debian archive among the machine's sources (not its security one).
mirror="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 !~ /security/ {print $1; exit}')"
[[ -n "$mirror" ]] || { echo "make-debian11-root: no Debian archive in this machine's apt sources" >&2; exit 1; }

log="$(mktemp /tmp/telmon-debian11.XXXXXX)"
trap 'rm -f "$log"' EXIT
# A second try when the first fails: a download the archive dropped midway
# is not the project's failure.
for attempt in 1 2; do
  rm -rf "$target"
  if mmdebstrap --variant=apt ${packages:+--include="$packages"} --aptopt='Acquire::Retries "3"' \
    --keyring=/usr/share/keyrings/debian-archive-keyring.gpg "$suite" "$target" "$mirror" >"$log" 2>&1; then
    break
  fi
  if ((attempt == 2)); then
    cat "$log" >&2
    echo "make-debian11-root: mmdebstrap could not make the $suite root" >&2
    exit 1
  fi
  echo "make-debian11-root: mmdebstrap failed, trying once more: $(tail -n 1 "$log")" >&2
done

# /lib64/ld-linux-x86-64.so.2 -> /lib/x86_64-linux-gnu/ld-2.31.so becomes
# ../lib/x86_64-linux-gnu/ld-2.31.so, and so on.
while IFS= read -r -d '' link; do
  destination="$(readlink "$link")"
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$target$destination")" "$link"
done < <(find "$target" -xdev -type l -lname '/*' -print0)
echo "$wanted" >"$stamp"
