#!/usr/bin/env bash
# Runs the Windows build for real: Qor_PinpointBox.dll loaded by ffgl-run.exe under Wine with
# Xvfb (a WGL 4.1 core context on Mesa). `info` must match the Linux build's output byte for
# byte, and a short render must produce frames.
set -euo pipefail
cd "$(dirname "$0")/.."
win=build/windows
linux=build/release
out=build/wine-check
rm -rf "$out" && mkdir -p "$out"

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/.cache/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml="
run_wine() { xvfb-run -a -s '-screen 0 1024x768x24' wine "$@"; }
[ -d "$WINEPREFIX" ] || { echo "test-windows: creating the Wine prefix (first run only)"; run_wine cmd /c exit >/dev/null 2>&1 || true; }

# The installed fonts differ between the two systems; everything else must match.
"$linux/ffgl-run" info "$linux/Qor_PinpointBox.so" | python3 scripts/normalise-info.py >"$out/info-linux.txt"
run_wine "$win/ffgl-run.exe" info "$win/Qor_PinpointBox.dll" | python3 scripts/normalise-info.py >"$out/info-windows.txt"
if ! diff -u "$out/info-linux.txt" "$out/info-windows.txt"; then
  echo "FAIL: ffgl-run info differs between the .so and the DLL" >&2
  exit 1
fi
echo "ok: info identical on Linux and Windows ($(wc -l <"$out/info-linux.txt") lines)"

run_wine "$win/ffgl-run.exe" render "$win/Qor_PinpointBox.dll" --size 320x180 --frames 4 \
  --out "$out/frames"
n=$(ls "$out/frames"/*.png 2>/dev/null | wc -l)
if [ "$n" -ne 4 ]; then echo "FAIL: Wine render wrote $n frames, expected 4" >&2; exit 1; fi
echo "ok: Wine render wrote $n frames"
bash scripts/check-exports.sh "$win/Qor_PinpointBox.dll"
