#!/usr/bin/env bash
# The Windows package, end to end under Wine:
#   scripts/check-windows-package.sh [WINDOWS_BUILD [RELEASE_BUILD]]
#
# From the Windows build WINDOWS_BUILD (default build-windows, as
# scripts/check-windows.sh builds it: the launcher, TelmonCaptions.msi, the
# same version built again and the next patch version in msi-tests/, and
# PackageProbe.exe) and the Release build RELEASE_BUILD (default
# build-windows-release: the shipped launcher and TelmonCaptions.msi):
#  1. each launcher's resources, read back through the Windows API: the
#     version resource's fields, the manifest (the source file's bytes, its
#     settings), an activation context made from it, as a process start makes
#     one, and the icon group 1 (what Explorer shows): the icon rendered from
#     packaging/icon/telmon-captions.svg, byte for byte, of its six sizes; the
#     shipped one without symbols or debugging sections;
#  2. each MSI's tables (msiinfo): nothing in any table that writes more than
#     the launcher, its licence texts, its shortcut and Windows Installer's own
#     record; per user, no elevation; its version, its upgrade code; the files
#     (the launcher versioned as its resource says, the licences unversioned
#     and hashed) and what they hold (msiextract: the build's launcher, the
#     repository's LICENSE and THIRD-PARTY-NOTICES.md); the product's icon
#     (ARPPRODUCTICON, the Icon table's stream: the rendered icon), also the
#     shortcut's;
#  3. under Wine: the shipped package installed with `msiexec /i … /qn`, the
#     test build's package over it, again, the same version rebuilt, the next
#     version over it, the older one refused over the newer; after each,
#     exactly one product of the upgrade code, per user, its entry in Apps &
#     features and its icon, exactly the launcher (the package's file) and the
#     licence texts in their folder under the user's programs, the launcher
#     answering `--check`, the Start-menu shortcut pointing at it with the
#     product's icon, Windows Installer's copy of that icon, and nothing else
#     on drive C:. Then `msiexec /x {product} /qn`, as Apps & features runs
#     it: every file and folder, the shortcut, the entry and the installer's
#     record gone (drive C: and the Software registry trees as before the
#     first install), else what was left behind is printed.
# Runs inside scripts/check-windows.sh's Wine session, or starts one of its
# own. Anything of the package still installed when it starts or ends is
# removed, so that each run starts from a prefix without it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build-windows}" && pwd)"
release_build="$(cd "${2:-$root/build-windows-release}" && pwd)"
if [[ -z "${TELMON_WINE_SESSION:-}" ]]; then
  "$root/scripts/install-packages.sh" msitools wine64 xvfb icoutils
  exec "$root/scripts/wine-session.sh" "${BASH_SOURCE[0]}" "$build" "$release_build"
fi

# Never changes: packaging/windows/TelmonCaptions.wxs.
upgrade_code="{6CB8CA1F-9FD1-4B82-B699-E2E3A838CCEB}"
# As CMakeLists.txt states them.
vendor="Telmon"
copyright="Copyright © 2026 Telmon"
shortcut_description="Start the Telmon Captions plug-in in the running DaVinci Resolve"
# packaging/windows/TelmonCaptions.wxs's name of the product's icon.
icon_name="TelmonCaptions.ico"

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
# programs folder, Windows Installer's folder of the user's product icons and
# its cache folder (anything in them is listed), and Windows Installer's keys of products, features, upgrade codes
# and components (any key with a value, or named by a code, is listed).
#   snapshot NAME [HKEY_CURRENT_USER]
snapshot() {
  (cd "$prefix/drive_c" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort |
    grep -vxF -e "d $(under_drive_c "$local_app_data")/Programs" -e "d $(under_drive_c "$user_installer")" \
      -e "d windows/Installer") >"$work/$1.files"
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
shipped_launcher="$release_build/telmon-captions-launcher.exe"
shipped_msi="$release_build/TelmonCaptions.msi"
icon="$build/packaging/telmon-captions.ico"
for file in "$launcher" "$build/PackageProbe.exe" "$msi" "$rebuilt_msi" "$next_msi" "$icon" "$shipped_launcher" \
  "$shipped_msi"; do
  [[ -f "$file" ]] || fail "no $file (scripts/check-windows.sh --build-only builds it; the MSI needs wixl)"
done
[[ "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release_build/CMakeCache.txt")" == "$version" ]] ||
  fail "the Release build in $release_build is not version $version"

# ---- 1. The launchers' resources.
# The rendered icon: the six sizes, each 32 bits a pixel with its alpha, and
# the largest (the sixth entry) stored as PNG, as Windows stores its own.
expected_icon="16x16/32 24x24/32 32x32/32 48x48/32 64x64/32 256x256/32"
icon_sizes="$(icotool --list "$icon" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2\/\3/' | xargs)"
[[ "$icon_sizes" == "$expected_icon" ]] || fail "the rendered icon $icon has: $icon_sizes (expected: $expected_icon)"
# An .ico's entries follow its 6-byte header, 16 bytes each, the image's offset in their last 4.
largest_at="$(od -An -tu4 -j $((6 + 16 * 5 + 12)) -N 4 "$icon" | xargs)"
[[ "$(od -An -tx1 -j "$largest_at" -N 4 "$icon" | xargs)" == "89 50 4e 47" ]] ||
  fail "the rendered icon's 256x256 image is not stored as PNG"

# check_resources EXE WHAT: its version resource, manifest and icon.
check_resources() {
  local exe="$1" what="$2"
  probe resources "$(windows_path "$exe")" >"$work/resources" || fail "PackageProbe could not read $exe"
  local expected_fields="FILEVERSION=$version.0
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
    fail "$what's resources:$(diff <(echo "$expected_fields") <(sed '/^manifest=$/q' "$work/resources"))"
  sed '1,/^manifest=$/d' "$work/resources" | sed '$d' >"$work/manifest"
  cmp -s "$work/manifest" "$root/packaging/windows/launcher.manifest" ||
    fail "$what's embedded manifest is not packaging/windows/launcher.manifest: $(cat "$work/manifest")"
  local setting
  for setting in '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
    '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
    grep -qF "$setting" "$work/manifest" || fail "$what's manifest lacks $setting"
  done
  rm -f "$work/resource.ico"
  probe icon "$(windows_path "$exe")" "$(windows_path "$work/resource.ico")" ||
    fail "PackageProbe could not read $what's icon group 1"
  cmp -s "$work/resource.ico" "$icon" || fail "$what's icon group 1 is not the rendered icon $icon"
  echo "check-windows-package: $what: version resource ($version, $vendor), manifest and icon read back"
}
check_resources "$launcher" "the test build's launcher"
check_resources "$shipped_launcher" "the shipped launcher"
# Shipped stripped: no symbol table, no debugging sections.
sections="$(x86_64-w64-mingw32-objdump --section-headers "$shipped_launcher")"
! grep -qE '^ +[0-9]+ +\.debug' <<<"$sections" || fail "the shipped launcher has debugging sections: $sections"
[[ "$(x86_64-w64-mingw32-objdump --syms "$shipped_launcher" | sed -n '/^SYMBOL TABLE:$/,$p' | xargs)" == \
  "SYMBOL TABLE: no symbols" ]] || fail "the shipped launcher has a symbol table"
echo "check-windows-package: the shipped launcher: no symbols, no debugging sections ($(stat -c %s "$shipped_launcher") bytes)"

# ---- 2. The MSIs' tables.
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
# In the scratch folder: exporting a table with streams (Icon) also writes them
# into a folder named after it.
rows() { (cd "$work" && msiinfo export "$1" "$2") | tr -d '\r\0' | tail -n +4; }
# Tables with rows: the files and their folder, the shortcut, the icon, the
# upgrade and the refusal of a downgrade, and Windows Installer's standard
# sequences. None of Registry, CustomAction, ServiceInstall, Environment, IniFile...
expected_tables="AdminExecuteSequence AdminUISequence AdvtExecuteSequence Component Directory Feature \
FeatureComponents File Icon InstallExecuteSequence InstallUISequence LaunchCondition Media MsiFileHash Property \
RemoveFile Shortcut Upgrade _SummaryInformation"
# File, component, name, version, language (size and sequence aside): the
# launcher versioned as its version resource, the licences as plain text.
expected_files="LauncherExe	Launcher	telmon-captions-launcher.exe	$version.0	1033
LicenseText	Launcher	LICENSE.txt		
NoticesText	Launcher	THIRD-PARTY-NOTICES.txt		"
# check_package MSI VERSION LAUNCHER WHAT: its tables, and the files it holds.
check_package() {
  local package="$1" package_version="$2" package_launcher="$3" what="$4"
  local table tables=""
  for table in $(msiinfo tables "$package"); do
    [[ "$table" == _SummaryInformation || -n "$(rows "$package" "$table")" ]] && tables+="$table "
  done
  tables="$(tr ' ' '\n' <<<"$tables" | LC_ALL=C sort | xargs)"
  [[ "$tables" == "$expected_tables" ]] || fail "$what has rows in: $tables (expected: $expected_tables)"
  local files
  files="$(rows "$package" File | LC_ALL=C sort)"
  [[ "$(cut -f 1,2,3,5,6 <<<"$files")" == "$expected_files" ]] ||
    fail "$what's files:$(diff <(echo "$expected_files") <(cut -f 1,2,3,5,6 <<<"$files"))"
  [[ "$(awk -F '\t' '$1 == "LauncherExe" { print $4 }' <<<"$files")" == "$(stat -c %s "$package_launcher")" ]] ||
    fail "$what's launcher is not $package_launcher by its size: $files"
  # A versioned file is compared by version; only the licences have hashes.
  [[ "$(rows "$package" MsiFileHash | cut -f 1 | LC_ALL=C sort | xargs)" == "LicenseText NoticesText" ]] ||
    fail "$what's file hashes: $(rows "$package" MsiFileHash)"
  local suminfo
  suminfo="$(msiinfo suminfo "$package")"
  grep -qx 'Template: x64;1033' <<<"$suminfo" || fail "$what is not an x64 package: $suminfo"
  # Word count 10: compressed (2), and no elevation needed (8).
  grep -qx 'Source: 10 (a)' <<<"$suminfo" || fail "$what asks for elevation or is not compressed: $suminfo"
  [[ -z "$(property "$package" ALLUSERS)" ]] || fail "$what sets ALLUSERS: the installation would not be the user's"
  [[ "$(property "$package" ProductVersion)" == "$package_version" ]] ||
    fail "$what is version $(property "$package" ProductVersion)"
  [[ "$(property "$package" UpgradeCode)" == "$upgrade_code" ]] ||
    fail "$what has upgrade code $(property "$package" UpgradeCode)"
  [[ "$(property "$package" Manufacturer)" == "$vendor" ]] || fail "$what is made by $(property "$package" Manufacturer)"

  # The product's icon, in Apps & features and on the shortcut: the rendered one.
  [[ "$(property "$package" ARPPRODUCTICON)" == "$icon_name" ]] ||
    fail "$what's product icon (ARPPRODUCTICON) is '$(property "$package" ARPPRODUCTICON)'"
  [[ "$(rows "$package" Icon | cut -f 1)" == "$icon_name" ]] || fail "$what's icons: $(rows "$package" Icon)"
  msiinfo extract "$package" "Icon.$icon_name" >"$work/package.ico" ||
    fail "$what's Icon table has no stream for $icon_name"
  cmp -s "$work/package.ico" "$icon" || fail "$what's icon $icon_name is not the rendered icon $icon"
  [[ "$(rows "$package" Shortcut | cut -f 9,10)" == "$icon_name	0" ]] ||
    fail "$what's shortcut has not the product's icon: $(rows "$package" Shortcut)"

  # What it holds: this build's files, as the folder they are installed in names them.
  rm -rf "$work/extracted"
  mkdir "$work/extracted"
  msiextract --directory "$work/extracted" "$package" >"$work/extracted.list" || fail "msiextract could not read $what"
  local folder="$work/extracted/Programs/Telmon Captions" held
  held="$(cd "$work/extracted" && find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort)"
  [[ "$held" == "d Programs
d Programs/Telmon Captions
f Programs/Telmon Captions/LICENSE.txt
f Programs/Telmon Captions/THIRD-PARTY-NOTICES.txt
f Programs/Telmon Captions/telmon-captions-launcher.exe" ]] || fail "$what holds: $held"
  cmp -s "$folder/telmon-captions-launcher.exe" "$package_launcher" || fail "$what's launcher is not $package_launcher"
  cmp -s "$folder/LICENSE.txt" "$root/LICENSE" || fail "$what's LICENSE.txt is not the repository's LICENSE"
  cmp -s "$folder/THIRD-PARTY-NOTICES.txt" "$root/THIRD-PARTY-NOTICES.md" ||
    fail "$what's THIRD-PARTY-NOTICES.txt is not the repository's THIRD-PARTY-NOTICES.md"
  echo "check-windows-package: $what $package_version: per user, no elevation, its files and icon, rows only in $tables"
}
check_package "$shipped_msi" "$version" "$shipped_launcher" "the shipped TelmonCaptions.msi"
check_package "$msi" "$version" "$launcher" "TelmonCaptions.msi"
check_package "$rebuilt_msi" "$version" "$launcher" "TelmonCaptions.msi rebuilt"
check_package "$next_msi" "$next_version" "$launcher" "TelmonCaptions.msi of the next version"
shipped_product="$(property "$shipped_msi" ProductCode)"
product="$(property "$msi" ProductCode)"
rebuilt_product="$(property "$rebuilt_msi" ProductCode)"
next_product="$(property "$next_msi" ProductCode)"
[[ "$(printf '%s\n' "$shipped_product" "$product" "$rebuilt_product" "$next_product" | sort -u | wc -l)" == 4 ]] ||
  fail "the four MSIs do not have four product codes: $shipped_product $product $rebuilt_product $next_product"

# ---- 3. Installed, reinstalled, upgraded, refused and removed under Wine.
# Left over from an interrupted run: removed, so that the prefix starts without it.
remove_every_product
folders="$(probe folders)" || fail "PackageProbe could not name the user's folders"
local_app_data="$(sed -n 's/^LocalAppData=//p' <<<"$folders")"
roaming_app_data="$(sed -n 's/^RoamingAppData=//p' <<<"$folders")"
start_programs="$(sed -n 's/^Programs=//p' <<<"$folders")"
[[ -n "$local_app_data" && -n "$roaming_app_data" && -n "$start_programs" ]] || fail "the user's folders: $folders"
install_dir="$local_app_data\\Programs\\Telmon Captions"
installed_launcher="$install_dir\\telmon-captions-launcher.exe"
shortcut="$start_programs\\Telmon Captions.lnk"
# Where Windows Installer keeps the icons of a user's products, for their
# shortcuts and Apps & features: a folder for each product.
user_installer="$roaming_app_data\\Microsoft\\Installer"
# As paths under drive_c, as the snapshots list them.
under_drive_c() { local path="${1#C:\\}"; echo "${path//\\//}"; }
# The product's icon as Windows Installer keeps it.
product_icon() { printf '%s\n' "$user_installer\\$1\\$icon_name"; }
# What installing PRODUCT adds to drive C:.
expected_new_files() {
  LC_ALL=C sort <<<"d $(under_drive_c "$install_dir")
f $(under_drive_c "$installed_launcher")
f $(under_drive_c "$install_dir")/LICENSE.txt
f $(under_drive_c "$install_dir")/THIRD-PARTY-NOTICES.txt
f $(under_drive_c "$shortcut")
d $(under_drive_c "$user_installer\\$1")
f $(under_drive_c "$(product_icon "$1")")
f windows/Installer/<copy>.msi"
}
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
# features with its icon; the launcher (the file LAUNCHER), its licences, its
# shortcut, the product's icon and nothing else on drive C:. Every package's
# launcher answers with the project's version line.
check_installed() {
  local product_version="$1" product="$2" package_launcher="$3" what="$4"
  local products expected_products
  expected_products="product=$product version=$product_version context=per-user icon=$(product_icon "$product")"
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
  [[ "$(grep -c '^< ' <<<"$changes")" == 0 && "$added" == "$(expected_new_files "$product")" ]] ||
    fail "$what: on drive C: (< before the first install, > now):"$'\n'"$changes"
  changes="$(registry_changes before now)"
  added="$(sed -n 's/^> \[//p' <<<"$changes" | grep -vE "$installer_record" || true)"
  [[ "$(grep -c '^< ' <<<"$changes")" == 0 && -z "$added" ]] ||
    fail "$what: registry keys written or changed outside Windows Installer's record:"$'\n'"$changes"

  local installed
  installed="$prefix/drive_c/$(under_drive_c "$install_dir")"
  cmp -s "$package_launcher" "$installed/telmon-captions-launcher.exe" ||
    fail "$what: the installed launcher is not $package_launcher"
  cmp -s "$root/LICENSE" "$installed/LICENSE.txt" || fail "$what: the installed LICENSE.txt is not LICENSE"
  cmp -s "$root/THIRD-PARTY-NOTICES.md" "$installed/THIRD-PARTY-NOTICES.txt" ||
    fail "$what: the installed THIRD-PARTY-NOTICES.txt is not THIRD-PARTY-NOTICES.md"
  cmp -s "$icon" "$prefix/drive_c/$(under_drive_c "$(product_icon "$product")")" ||
    fail "$what: Windows Installer's copy of the product's icon is not the rendered icon"
  local line status=0
  line="$(run "$installed_launcher" --check | tr -d '\r')" || status=$?
  [[ "$status" == 0 && "$line" == "Telmon Captions native launcher $version" ]] ||
    fail "$what: the installed launcher's --check printed '$line', status $status"
  local link expected_link
  expected_link="target=$installed_launcher
arguments=
working directory=$install_dir\\
description=$shortcut_description
icon=$(product_icon "$product"),0"
  link="$(probe shortcut "$shortcut")" || fail "$what: PackageProbe could not read $shortcut"
  [[ "$link" == "$expected_link" ]] || fail "$what: the shortcut:$(diff <(echo "$expected_link") <(echo "$link"))"
  echo "check-windows-package: $what: one product ($product, $product_version, per user), launcher, licences, icon," \
    "shortcut, entry"
}

# install_package PACKAGE WHAT: msiexec /i, which must succeed.
install_package() {
  msiexec /i "$(windows_path "$1")" || fail "$2: msiexec /i exited with $?: $(msiexec_log | tail -n 20)"
}
installing=yes
install_package "$shipped_msi" "installing the shipped TelmonCaptions.msi"
check_installed "$version" "$shipped_product" "$shipped_launcher" "the shipped package installed"
user_registry_only=yes
install_package "$msi" "the test build's TelmonCaptions.msi"
check_installed "$version" "$product" "$launcher" "the test build's package over it"
install_package "$msi" "the same package again"
check_installed "$version" "$product" "$launcher" "the same package again"
install_package "$rebuilt_msi" "the same version rebuilt"
check_installed "$version" "$rebuilt_product" "$launcher" "the same version rebuilt over it"
install_package "$next_msi" "version $next_version"
check_installed "$next_version" "$next_product" "$launcher" "version $next_version over it"
status=0
msiexec /i "$(windows_path "$msi")" || status=$?
((status != 0)) || fail "TelmonCaptions.msi $version installed over $next_version"
# Refused for the newer version found (the launch condition), before any file was touched.
# (The log read whole first: grep -q ending a pipe early would fail it under pipefail.)
log="$(msiexec_log)"
if ! grep -qxF "Property(S): TELMON_NEWER_FOUND = $next_product" <<<"$log" || grep -q "InstallFiles" <<<"$log"; then
  fail "the older package was refused, but not for the newer version: $(grep -E 'Action|NEWER' <<<"$log")"
fi
check_installed "$next_version" "$next_product" "$launcher" "$version refused over $next_version"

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
