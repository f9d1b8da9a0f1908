#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, quietly, in a Wine
# prefix of its own (TELMON_WINEPREFIX, default: wine-prefix beside the build
# folders) so that a user's ~/.wine is never touched. Its exit status is the
# program's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${TELMON_WINEPREFIX:-$root/build-windows/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration: a prefix made here installs no menus or file types.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=;mshtml=}"
# Debian's wine64 puts its loader outside PATH.
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine="$(command -v wine64 || command -v wine)"
mkdir -p "$WINEPREFIX"
exec "$wine" "$@"
