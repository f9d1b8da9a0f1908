#!/usr/bin/env bash
# Installs Debian packages that are not installed yet; `apt-get update` runs
# only when something is missing, so a machine that has everything pays nothing.
#
# Another package manager may be running (a freshly booted machine does its own
# updates). While it holds apt's or dpkg's lock, this says so and waits, at
# most TELMON_APT_LOCK_TIMEOUT seconds (default 600), then apt-get runs with
# the same bound as its own lock timeout.
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
((${#missing[@]})) || exit 0

timeout="${TELMON_APT_LOCK_TIMEOUT:-600}"
apt_options=(-o "DPkg::Lock::Timeout=$timeout")

# The locks, where apt's configuration puts them: the package lists' lock, and
# dpkg's front-end lock and its own.
lists="" status=""
eval "$(apt-config shell lists Dir::State::Lists/d status Dir::State::status/f)"
dpkg_directory="$(dirname "$status")"
locks=("${lists%/}/lock" "$dpkg_directory/lock-frontend" "$dpkg_directory/lock")

# Prints the locks another process holds. apt and dpkg lock with fcntl(),
# which /proc/locks lists by device (major:minor, hexadecimal) and inode.
held_locks() {
  local lock device inode id
  for lock in "${locks[@]}"; do
    read -r device inode < <(stat -c '%d %i' "$lock" 2>/dev/null) || continue
    id="$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff)) $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode")"
    if grep -q " $id " /proc/locks 2>/dev/null; then echo "$lock"; fi
  done
}

# apt-get install waits for dpkg's locks by itself (DPkg::Lock::Timeout), but
# apt-get update fails at once on the lists' lock, and install's own message
# would go unseen: so both wait here first, saying so.
wait_for_locks() {
  local held deadline=$((SECONDS + timeout))
  held="$(held_locks)"
  [[ -n "$held" ]] || return 0
  echo "another package manager holds ${held//$'\n'/, }: waiting for it to finish (at most ${timeout} s)"
  while [[ -n "$held" ]]; do
    if ((SECONDS >= deadline)); then
      echo "install-packages.sh: still locked after ${timeout} s (${held//$'\n'/, }); run again once the other package manager has finished" >&2
      exit 1
    fi
    sleep 1
    held="$(held_locks)"
  done
  echo "the lock is free: going on"
}

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
wait_for_locks
apt-get "${apt_options[@]}" update -qq
wait_for_locks
apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
