#!/usr/bin/env bash
# The Windows package, end to end under Wine:
#   scripts/check-windows-package.sh [WINDOWS_BUILD]
#
# From the Windows build WINDOWS_BUILD (default build-windows, as
# scripts/check-windows.sh builds it: the launcher, TelmonCaptions.msi, the
# same version built again and the next patch version in msi-tests/, and
# PackageProbe.exe):
#  1. the launcher's resources, read back through the Windows API: the version
#     resource's fields, the manifest (the source file's bytes, its settings),
#     and an activation context made from it, as a process start makes one;
#  2. the MSI's tables (msiinfo): nothing in any table that writes more than
#     the launcher, its shortcut and Windows Installer's own record; per user,
#     no elevation; its version, its upgrade code;
#  3. under Wine: installed with `msiexec /i … /qn`, again, the same version
#     rebuilt, the next version over it, the older one refused over the newer;
#     after each, exactly one product of the upgrade code, per user, its entry
#     in Apps & features, exactly the launcher (the built file) in its folder
#     under the user's programs answering `--check`, the Start-menu shortcut
#     pointing at it, and nothing else on drive C:. Then `msiexec /x {product}
#     /qn`, as Apps & features runs it: every file and folder, the shortcut, the
#     entry and the installer's record gone (drive C: and the Software
#     registry trees as before the first install), else what was left behind
#     is printed.
# Runs inside scripts/check-windows.sh's Wine session, or starts one of its
# own. Anything of the package still installed when it starts or ends is
# removed, so that each run starts from a prefix without it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build-windows}" && pwd)"
if [[ -z "${TELMON_WINE_SESSION:-}" ]]; then
  "$root/scripts/install-packages.sh" msitools wine64 xvfb
  exec "$root/scripts/wine-session.sh" "${BASH_SOURCE[0]}" "$build"
fi

# Never changes: packaging/windows/TelmonCaptions.wxs.
upgrade_code="{6CB8CA1F-9FD1-4B82-B699-E2E3A838CCEB}"
# As CMakeLists.txt states them.
vendor="Telmon"
copyright="Copyright © 2026 Telmon"
shortcut_description="Start the Telmon Captions plug-in in the running DaVinci Resolve"

work="$(mktemp -d /tmp/telmon-windows-package.XXXXXX)"
prefix="$TELMON_WINEPREFIX"
installing=""

fail() {
  echo "check-windows-package: FAILED: $*" >&2
  exit 1
}

# Each Wine start bounded (an installer that waits for an answer never
# ends); what it leaves running ends with the session.
run() { timeout 120 "$root/scripts/wine-run.sh" "$@"; }
# Wine's standard streams end lines with CR LF.
probe() { run "$build/PackageProbe.exe" "$@" | tr -d '\r'; }
# A Unix path as Windows names it (drive Z: is the root).
windows_path() { local path="Z:$1"; echo "${path//\//\\}"; }

# export_registry KEY FILE: regedit's export. It failed once in many runs,
# under load, between two runs of this check in one session (with Wine's
# desktop process ending, it seems): a second and third try, then a failure.
export_registry() {
  local try
  for try in 1 2 3; do
    run regedit /e "$(windows_path "$2")" "$1" && return 0
    echo "check-windows-package: regedit could not export $1 (try $try of 3)" >&2
  done
  fail "regedit could not export $1"
}

# Every folder and file under drive C:, relative to it (NAME.files); and the
# registry's Software trees of the user and, unless only the user's are asked
# for, of the machine (NAME.<tree>.reg), without Wine's own settings. (The
# machine's, with Wine's classes, takes a Wine start 2.5 s to export.)
# Containers that the first per-user installation on a system makes and that
# stay, on Windows as here, are left out while they are empty: the user's
# programs folder and Windows Installer's cache folder (anything in them is
# listed), and Windows Installer's keys of products, features, upgrade codes
# and components (any key with a value, or named by a code, is listed).
#   snapshot NAME [HKEY_CURRENT_USER]
snapshot() {
  (cd "$prefix/drive_c" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort |
    grep -vxF -e "d $(under_drive_c "$local_app_data")/Programs" -e "d windows/Installer") >"$work/$1.files"
  local tree
  rm -f "$work/$1".*.reg
  for tree in ${2:-HKEY_CURRENT_USER HKEY_LOCAL_MACHINE}; do
    export_registry "$tree\\Software" "$work/$1.$tree.export"
    iconv -f UTF-16 -t UTF-8 "$work/$1.$tree.export" | tr -d '\r' | awk '
      function flush() {
        if (header != "" && !wine && !(empty && header ~ container)) printf "%s\n%s", header, body
      }
      BEGIN {
        container = "^\\[HKEY_(CURRENT_USER|LOCAL_MACHINE)\\\\Software\\\\Microsoft\\\\(Installer|Windows\\\\CurrentVersion\\\\Installer)" \
                    "(\\\\(Features|Products|UpgradeCodes|UserData|S-1-5-[0-9-]+|Components))*\\]$"
      }
      /^\[/ { flush(); header = $0; body = ""; empty = 1; wine = ($0 ~ /^\[HKEY_[A-Z_]+\\Software\\Wine[]\\]/); next }
      { body = body $0 "\n"; if ($0 != "") empty = 0 }
      END { flush() }' >"$work/$1.$tree.reg"
  done
}
# The registry's differences from the snapshot BEFORE, in the trees NOW has.
registry_changes() {
  local tree
  for tree in "$work/$2".*.reg; do
    tree="${tree#"$work/$2."}"
    diff "$work/$1.$tree" "$work/$2.$tree" || true
  done
}

# What differs from the snapshot before the first install, for a failure's report.
left_behind() {
  snapshot now
  echo "check-windows-package: on drive C: (< before the first install, > now):" >&2
  diff "$work/before.files" "$work/now.files" >&2 || true
  echo "check-windows-package: in the registry's Software trees (< before, > now):" >&2
  registry_changes before now >&2
  echo "check-windows-package: products of $upgrade_code:" >&2
  probe products "$upgrade_code" >&2 || true
}

remove_every_product() {
  local product
  for product in $(probe products "$upgrade_code" | sed -n 's/^product=\([^ ]*\) .*/\1/p'); do
    run msiexec /x "$product" /qn || echo "check-windows-package: msiexec /x $product failed" >&2
  done
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [[ -n "$installing" ]]; then
    # In a subshell: a failure while reporting still leaves the removal to run.
    ((status == 0)) || (left_behind) || true
    remove_every_product
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || fail "no project version in $build/CMakeCache.txt"
next_version="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))"
launcher="$build/telmon-captions-launcher.exe"
msi="$build/TelmonCaptions.msi"
rebuilt_msi="$build/msi-tests/TelmonCaptions-$version-rebuilt.msi"
next_msi="$build/msi-tests/TelmonCaptions-$next_version.msi"
for file in "$launcher" "$build/PackageProbe.exe" "$msi" "$rebuilt_msi" "$next_msi"; do
  [[ -f "$file" ]] || fail "no $file (scripts/check-windows.sh --build-only builds it; the MSI needs wixl)"
done

# ---- 1. The launcher's resources.
probe resources "$(windows_path "$launcher")" >"$work/resources" || fail "PackageProbe could not read $launcher"
expected_fields="FILEVERSION=$version.0
PRODUCTVERSION=$version.0
FILETYPE=application
Translation=0409 1200
CompanyName=$vendor
FileDescription=Telmon Captions launcher
FileVersion=$version
InternalName=telmon-captions-launcher
LegalCopyright=$copyright
OriginalFilename=telmon-captions-launcher.exe
ProductName=Telmon Captions launcher
ProductVersion=$version
activation context=created
manifest="
[[ "$(sed '/^manifest=$/q' "$work/resources")" == "$expected_fields" ]] ||
  fail "the launcher's resources:$(diff <(echo "$expected_fields") <(sed '/^manifest=$/q' "$work/resources"))"
sed '1,/^manifest=$/d' "$work/resources" | sed '$d' >"$work/manifest"
cmp -s "$work/manifest" "$root/packaging/windows/launcher.manifest" ||
  fail "the embedded manifest is not packaging/windows/launcher.manifest: $(cat "$work/manifest")"
for setting in '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
  '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
  grep -qF "$setting" "$work/manifest" || fail "the manifest lacks $setting"
done
echo "check-windows-package: the launcher's version resource ($version, $vendor) and manifest read back"

# ---- 2. The MSI's tables.
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
rows() { msiinfo export "$1" "$2" | tr -d '\r\0' | tail -n +4; }
# Tables with rows: the launcher's file and folder, the shortcut, the upgrade
# and the refusal of a downgrade, and Windows Installer's standard sequences.
# None of Registry, CustomAction, ServiceInstall, Environment, IniFile...
expected_tables="AdminExecuteSequence AdminUISequence AdvtExecuteSequence Component Directory Feature \
FeatureComponents File InstallExecuteSequence InstallUISequence LaunchCondition Media MsiFileHash Property \
RemoveFile Shortcut Upgrade _SummaryInformation"
tables=""
for table in $(msiinfo tables "$msi"); do
  [[ "$table" == _SummaryInformation || -n "$(rows "$msi" "$table")" ]] && tables+="$table "
done
tables="$(tr ' ' '\n' <<<"$tables" | LC_ALL=C sort | xargs)"
[[ "$tables" == "$expected_tables" ]] || fail "the MSI has rows in: $tables (expected: $expected_tables)"
[[ "$(rows "$msi" File | cut -f 3)" == telmon-captions-launcher.exe ]] || fail "the MSI's files: $(rows "$msi" File)"
suminfo="$(msiinfo suminfo "$msi")"
grep -qx 'Template: x64;1033' <<<"$suminfo" || fail "not an x64 package: $suminfo"
# Word count 10: compressed (2), and no elevation needed (8).
grep -qx 'Source: 10 (a)' <<<"$suminfo" || fail "the package asks for elevation or is not compressed: $suminfo"
[[ -z "$(property "$msi" ALLUSERS)" ]] || fail "ALLUSERS is set: the installation would not be the user's"
for package in "$msi:$version" "$rebuilt_msi:$version" "$next_msi:$next_version"; do
  file="${package%:*}"
  [[ "$(property "$file" ProductVersion)" == "${package##*:}" ]] ||
    fail "$file is version $(property "$file" ProductVersion)"
  [[ "$(property "$file" UpgradeCode)" == "$upgrade_code" ]] ||
    fail "$file has upgrade code $(property "$file" UpgradeCode)"
  [[ "$(property "$file" Manufacturer)" == "$vendor" ]] || fail "$file is made by $(property "$file" Manufacturer)"
done
product="$(property "$msi" ProductCode)"
rebuilt_product="$(property "$rebuilt_msi" ProductCode)"
next_product="$(property "$next_msi" ProductCode)"
[[ "$(printf '%s\n' "$product" "$rebuilt_product" "$next_product" | sort -u | wc -l)" == 3 ]] ||
  fail "the three MSIs do not have three product codes: $product $rebuilt_product $next_product"
echo "check-windows-package: TelmonCaptions.msi $version: per user, no elevation, rows only in $tables"

# ---- 3. Installed, reinstalled, upgraded, refused and removed under Wine.
# Left over from an interrupted run: removed, so that the prefix starts without it.
remove_every_product
folders="$(probe folders)" || fail "PackageProbe could not name the user's folders"
local_app_data="$(sed -n 's/^LocalAppData=//p' <<<"$folders")"
start_programs="$(sed -n 's/^Programs=//p' <<<"$folders")"
[[ -n "$local_app_data" && -n "$start_programs" ]] || fail "the user's folders: $folders"
install_dir="$local_app_data\\Programs\\Telmon Captions"
installed_launcher="$install_dir\\telmon-captions-launcher.exe"
shortcut="$start_programs\\Telmon Captions.lnk"
# As paths under drive_c, as the snapshots list them.
under_drive_c() { local path="${1#C:\\}"; echo "${path//\\//}"; }
expected_new_files="$(LC_ALL=C sort <<<"d $(under_drive_c "$install_dir")
f $(under_drive_c "$installed_launcher")
f $(under_drive_c "$shortcut")
f windows/Installer/<copy>.msi")"
snapshot before

msiexec_runs=0
# msiexec OPTION PACKAGE: its exit status; its log is kept for a failure.
msiexec() {
  msiexec_runs=$((msiexec_runs + 1))
  local status=0
  run msiexec "$1" "$2" /qn /lv "$(windows_path "$work/msiexec-$msiexec_runs.log")" || status=$?
  return "$status"
}
msiexec_log() { tr -d '\r\0' <"$work/msiexec-$msiexec_runs.log"; }

# Windows Installer's record of products, in the registry.
# shellcheck disable=SC1003  # the backslashes of registry paths, no quote escaped
installer_record='^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\Software\\Microsoft\\(Installer|Windows\\CurrentVersion\\(Installer|Uninstall))\\'

# One product of the upgrade code, VERSION and PRODUCT, per user, in Apps &
# features; the launcher, its shortcut and nothing else on drive C:. Every
# package holds the same launcher, whose version line is the project's.
check_installed() {
  local product_version="$1" product="$2" what="$3"
  local products expected_products="product=$product version=$product_version context=per-user"
  products="$(probe products "$upgrade_code")" || fail "$what: PackageProbe could not list the products"
  [[ "$products" == "$expected_products" ]] ||
    fail "$what: installed products: ${products:-none} (expected: $expected_products)"

  # Apps & features' entry, where Wine's installer writes every product's:
  # under HKLM's Uninstall key.
  local uninstall='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall' entries entry
  entries="$(run reg query "$uninstall" /s | tr -d '\r')"
  [[ "$(awk '/^HKEY/ { key = $0 } /^ +DisplayName +REG_SZ +Telmon Captions$/ { print key }' <<<"$entries")" == \
    "$uninstall\\$product" ]] || fail "$what: Apps & features entries other than $product: $entries"
  entry="$(awk -v key="$uninstall\\$product" '/^HKEY/ { inside = ($0 == key) } inside' <<<"$entries")"
  for value in "DisplayVersion +REG_SZ +$product_version" "Publisher +REG_SZ +$vendor" \
    "UninstallString +REG_EXPAND_SZ +MsiExec.exe /X\\$product" "NoModify +REG_DWORD +0x1"; do
    grep -qE "^ +$value$" <<<"$entry" || fail "$what: the entry lacks $value: $entry"
  done

  # Drive C: and the registry: the launcher, its folder and shortcut, and
  # Windows Installer's own record (its copy of the package, its keys). The
  # machine's Software tree after the first install and the removal only.
  snapshot now ${user_registry_only:+HKEY_CURRENT_USER}
  local changes added
  changes="$(diff "$work/before.files" "$work/now.files" || true)"
  added="$(sed -n 's/^> //p' <<<"$changes" | sed 's|^f windows/Installer/[^/]*\.msi$|f windows/Installer/<copy>.msi|')"
  [[ "$(grep -c '^< ' <<<"$changes")" == 0 && "$added" == "$expected_new_files" ]] ||
    fail "$what: on drive C: (< before the first install, > now):"$'\n'"$changes"
  changes="$(registry_changes before now)"
  added="$(sed -n 's/^> \[//p' <<<"$changes" | grep -vE "$installer_record" || true)"
  [[ "$(grep -c '^< ' <<<"$changes")" == 0 && -z "$added" ]] ||
    fail "$what: registry keys written or changed outside Windows Installer's record:"$'\n'"$changes"

  cmp -s "$launcher" "$prefix/drive_c/$(under_drive_c "$installed_launcher")" ||
    fail "$what: the installed launcher is not the built one"
  local line status=0
  line="$(run "$installed_launcher" --check | tr -d '\r')" || status=$?
  [[ "$status" == 0 && "$line" == "Telmon Captions native launcher $version" ]] ||
    fail "$what: the installed launcher's --check printed '$line', status $status"
  local link expected_link="target=$installed_launcher
arguments=
working directory=$install_dir\\
description=$shortcut_description"
  link="$(probe shortcut "$shortcut")" || fail "$what: PackageProbe could not read $shortcut"
  [[ "$link" == "$expected_link" ]] || fail "$what: the shortcut:$(diff <(echo "$expected_link") <(echo "$link"))"
  echo "check-windows-package: $what: one product ($product, $product_version, per user), launcher, shortcut, entry"
}

# install_package PACKAGE WHAT: msiexec /i, which must succeed.
install_package() {
  msiexec /i "$(windows_path "$1")" || fail "$2: msiexec /i exited with $?: $(msiexec_log | tail -n 20)"
}
installing=yes
install_package "$msi" "installing TelmonCaptions.msi"
check_installed "$version" "$product" "installed"
user_registry_only=yes
install_package "$msi" "the same package again"
check_installed "$version" "$product" "the same package again"
install_package "$rebuilt_msi" "the same version rebuilt"
check_installed "$version" "$rebuilt_product" "the same version rebuilt over it"
install_package "$next_msi" "version $next_version"
check_installed "$next_version" "$next_product" "version $next_version over it"
status=0
msiexec /i "$(windows_path "$msi")" || status=$?
((status != 0)) || fail "TelmonCaptions.msi $version installed over $next_version"
# Refused for the newer version found (the launch condition), before any file was touched.
# (The log read whole first: grep -q ending a pipe early would fail it under pipefail.)
log="$(msiexec_log)"
if ! grep -qxF "Property(S): TELMON_NEWER_FOUND = $next_product" <<<"$log" || grep -q "InstallFiles" <<<"$log"; then
  fail "the older package was refused, but not for the newer version: $(grep -E 'Action|NEWER' <<<"$log")"
fi
check_installed "$next_version" "$next_product" "$version refused over $next_version"

# Removed as Apps & features does it.
msiexec /x "$next_product" || fail "msiexec /x $next_product exited with $?: $(msiexec_log | tail -n 20)"
snapshot after
products="$(probe products "$upgrade_code")" || fail "PackageProbe could not list the products"
if [[ -n "$products" ]] || ! cmp -s "$work/before.files" "$work/after.files" ||
  [[ -n "$(registry_changes before after)" ]]; then
  fail "msiexec /x left something behind"
fi
installing=""
echo "check-windows-package: removed: drive C: and the Software registry trees as before, no product left"
echo "check-windows-package: passed ($msiexec_runs msiexec runs, $SECONDS s)"
