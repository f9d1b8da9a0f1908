#!/usr/bin/env bash
# Check of TelmonCaptionsLauncher.app's files other than its executable, made
# on Linux by the Mac build's own rules (src/platform/macos/bundle.cmake,
# cmake/icon.cmake) in the project tests/macos-model/bundle/:
#
# - the icon is rendered from packaging/icon/telmon-captions.svg at every
#   size asked, each PNG that many pixels square;
# - the .iconset holds the ten images iconutil wants, each of the size its
#   name says;
# - the .icns is a whole icns file (its header's length is the file's, its
#   elements fill it) that libicns reads, with a 32-bit image at 16, 32, 128,
#   256, 512 and 1024 pixels;
# - Info.plist is a property list whose every string is filled in, and its
#   CFBundleIconFile names that .icns in Contents/Resources;
# - LICENSE and THIRD-PARTY-NOTICES.md are in Contents/Resources, unchanged.
#
# A Mac makes the .icns with iconutil (and so also 64x64, which png2icns
# cannot store) and copies the resources itself; docs/building-on-macos.md
# says how to look at the real bundle. A probe then makes sure a broken .icns
# is refused.
#
# Needs cmake, rsvg-convert (librsvg2-bin), png2icns and icns2png (icnsutils)
# and python3; installs nothing. Exits non-zero on the first failure.

set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${repo_root}"

fail() {
  echo "macOS bundle check: FAILED: $*" >&2
  exit 1
}

for tool in cmake rsvg-convert png2icns icns2png python3; do
  command -v "${tool}" >/dev/null 2>&1 ||
    fail "'${tool}' not found (install Debian's cmake, librsvg2-bin, icnsutils and python3)"
done

build="$(mktemp -d /tmp/telmon-macos-bundle.XXXXXX)"
trap 'rm -rf "${build}"' EXIT
cmake -S tests/macos-model/bundle -B "${build}" >/dev/null || fail "the bundle's project does not configure"
cmake --build "${build}" -j4 >/dev/null || fail "the bundle's files do not build"

generated="${build}/generated"
contents="${build}/TelmonCaptionsLauncher.app/Contents"

# check_icns ICNS: the container's structure, and the images libicns lists.
check_icns() {
  [[ -f "$1" ]] || fail "no .icns at $1"
  python3 - "$1" <<'PY' || return 1
import struct, sys
data = open(sys.argv[1], "rb").read()
if len(data) < 8 or data[:4] != b"icns":
    sys.exit(f"{sys.argv[1]}: not an icns file")
if struct.unpack(">I", data[4:8])[0] != len(data):
    sys.exit(f"{sys.argv[1]}: the header's length is not the file's")
offset = 8
while offset < len(data):
    if offset + 8 > len(data):
        sys.exit(f"{sys.argv[1]}: an element's header is cut at {offset}")
    length = struct.unpack(">I", data[offset + 4:offset + 8])[0]
    if length < 8 or offset + length > len(data):
        sys.exit(f"{sys.argv[1]}: element at {offset} claims {length} bytes")
    offset += length
PY
  local listing
  listing="$(icns2png -l "$1" 2>&1)" || return 1
  local size
  for size in 16 32 128 256 512 1024; do
    grep -Eq "^ *'[a-z0-9]{4}' ${size}x${size} 32-bit icon" <<<"${listing}" || {
      echo "$1: no ${size}x${size} image in:" >&2
      echo "${listing}" >&2
      return 1
    }
  done
}

# The PNGs and the iconset: each file's size from its PNG header.
python3 - "${generated}" <<'PY' || fail "the rendered icon is wrong"
import pathlib, struct, sys
generated = pathlib.Path(sys.argv[1])

def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"{path}: not a PNG")
    return struct.unpack(">II", data[16:24])

for size in (16, 32, 64, 128, 256, 512, 1024):
    png = generated / "TelmonCaptions-pngs" / f"{size}x{size}" / "telmon-captions.png"
    if not png.is_file():
        sys.exit(f"no {png}")
    if png_size(png) != (size, size):
        sys.exit(f"{png} is {png_size(png)}, not {size}x{size}")

iconset = generated / "TelmonCaptions.iconset"
expected = {}
for points in (16, 32, 128, 256, 512):
    expected[f"icon_{points}x{points}.png"] = points
    expected[f"icon_{points}x{points}@2x.png"] = 2 * points
found = sorted(p.name for p in iconset.iterdir())
if found != sorted(expected):
    sys.exit(f"{iconset} holds {found}, not {sorted(expected)}")
for name, pixels in expected.items():
    if png_size(iconset / name) != (pixels, pixels):
        sys.exit(f"{iconset / name} is {png_size(iconset / name)}, not {pixels}x{pixels}")
PY

# Info.plist, and the icon it names.
icon_file="$(python3 - "${contents}/Info.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    info = plistlib.load(f)
empty = [key for key, value in info.items() if isinstance(value, str) and (not value or "@" in value)]
if empty:
    sys.exit(f"{sys.argv[1]}: not filled in: {empty}")
icon = info.get("CFBundleIconFile")
if not icon:
    sys.exit(f"{sys.argv[1]}: no CFBundleIconFile")
# macOS adds .icns to a name without an extension.
print(icon if icon.endswith(".icns") else icon + ".icns")
PY
)" || fail "Info.plist is wrong"
check_icns "${contents}/Resources/${icon_file}" || fail "Contents/Resources/${icon_file} is not the icon"
cmp -s "${contents}/Resources/${icon_file}" "${generated}/${icon_file}" ||
  fail "Contents/Resources/${icon_file} is not the .icns the icon's rule made"

for file in LICENSE THIRD-PARTY-NOTICES.md; do
  cmp -s "${file}" "${contents}/Resources/${file}" || fail "Contents/Resources/${file} is not the repository's ${file}"
done

# Probe: a cut .icns is refused.
head -c 4000 "${contents}/Resources/${icon_file}" >"${build}/cut.icns"
if check_icns "${build}/cut.icns" 2>/dev/null; then
  fail "an .icns cut to 4000 bytes passes as the icon"
fi

echo "macOS bundle check: passed (Info.plist names ${icon_file}: 6 sizes; LICENSE, THIRD-PARTY-NOTICES.md; 1 probe)"
