#!/usr/bin/env bash
# Checks the release packages: scripts/package.sh writes them from a clean export; each archive
# must hold exactly the expected files, its checksum must match SHA256SUMS, the packaged DLL must
# export exactly plugMain and SetLogCallback and load under Wine with the same parameter list as
# the packaged .so, and a second packaging run from scratch must give byte-identical archives.
set -euo pipefail
cd "$(dirname "$0")/.."
check=build/package-check
rm -rf "$check" && mkdir -p "$check"
bash scripts/package.sh --out "$check/first"
bash scripts/package.sh --fresh --out "$check/second"

first=$check/first
(cd "$first" && sha256sum --quiet -c SHA256SUMS)
zip=$(ls "$first"/QorPinpointBox-*-windows-x64.zip)
tgz=$(ls "$first"/QorPinpointBox-*-linux-x86_64.tar.gz)
version=$(basename "$zip" | sed -E 's/^QorPinpointBox-(.*)-windows-x64\.zip$/\1/')
[[ "$version" =~ ^1\.0\.[0-9]+$ ]] || { echo "FAIL: version '$version' is not 1.0.<build>" >&2; exit 1; }

licences="licences/Anton_400Regular-OFL.txt licences/ArchivoBlack_400Regular-OFL.txt
licences/BeVietnamPro_900Black-OFL.txt licences/BebasNeue_400Regular-OFL.txt licences/GLEW-LICENSE.txt
licences/MediaPipe-Apache-2.0.txt licences/MediaPipe-ORIGIN.txt licences/Oswald_400Regular-OFL.txt licences/PressStart2P_400Regular-OFL.txt
licences/ShareTechMono_400Regular-OFL.txt licences/VT323_400Regular-OFL.txt licences/stb-LICENSE.txt"
expect() {  # top folder, library name
  for name in "$2" README.txt $licences; do echo "$1/$name"; done
}
python3 - "$zip" "$tgz" "$(expect "QorPinpointBox-$version-windows-x64" Qor_PinpointBox.dll)" \
  "$(expect "QorPinpointBox-$version-linux-x86_64" Qor_PinpointBox.so)" <<'PY'
import sys, tarfile, zipfile
zip_path, tgz_path, want_zip, want_tgz = sys.argv[1:]
got_zip = zipfile.ZipFile(zip_path).namelist()
with tarfile.open(tgz_path) as t:
    members = t.getmembers()
got_tgz = [m.name for m in members if m.isfile()]
for label, got, want in (("zip", got_zip, want_zip.split()), ("tar.gz", got_tgz, want_tgz.split())):
    if got != want:
        sys.exit("FAIL: the %s holds\n  %s\nexpected\n  %s" % (label, "\n  ".join(got), "\n  ".join(want)))
bad = [m.name for m in members if m.uid or m.gid or m.uname != "root"]
if bad:
    sys.exit("FAIL: tar entries with other owners: %s" % bad)
for label, text in (("zip", zipfile.ZipFile(zip_path).read(want_zip.split()[1]).decode()),
                    ("tar.gz", tarfile.open(tgz_path).extractfile(want_tgz.split()[1]).read().decode())):
    for needed in ("Installing", "Troubleshooting", "Unblock" if label == "zip" else "Linux",
                   "Blob_Source", "Render_Scale", "0.02..0.98", "Built-in Pixel"):
        if needed not in text:
            sys.exit("FAIL: README.txt of the %s lacks '%s'" % (label, needed))
print("ok: archive contents (%d files each), owners and README.txt" % len(got_zip))
PY

for name in $(cd "$first" && ls); do
  if ! cmp -s "$first/$name" "$check/second/$name"; then
    echo "FAIL: $name differs between two packaging runs from the same commit" >&2
    exit 1
  fi
done
echo "ok: a second packaging run from scratch gives byte-identical archives"

unpacked=$check/unpacked
mkdir -p "$unpacked"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$unpacked"
tar -xzf "$tgz" -C "$unpacked"
dll=$unpacked/QorPinpointBox-$version-windows-x64/Qor_PinpointBox.dll
so=$unpacked/QorPinpointBox-$version-linux-x86_64/Qor_PinpointBox.so
bash scripts/check-exports.sh "$dll"
bash scripts/check-exports.sh "$so"

source scripts/wine.sh
build/package/linux/ffgl-run info "$so" | python3 scripts/normalise-info.py >"$check/info-so.txt"
run_wine build/package/windows/ffgl-run.exe info "$dll" | python3 scripts/normalise-info.py >"$check/info-dll.txt"
if ! diff -u "$check/info-so.txt" "$check/info-dll.txt"; then
  echo "FAIL: the packaged DLL under Wine and the packaged .so describe themselves differently" >&2
  exit 1
fi
echo "ok: the packaged DLL loads under Wine and lists the same $(grep -c '^  [0-9]* "' "$check/info-so.txt") parameters as the .so"
