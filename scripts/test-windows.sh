#!/usr/bin/env bash
# Runs the Windows build for real: Qor_PinpointBox.dll loaded by ffgl-run.exe under Wine with
# Xvfb (a WGL 4.1 core context on Mesa). `info` must match the Linux build's output byte for
# byte, a short render must produce frames, and a clip rendered by both must agree.
set -euo pipefail
cd "$(dirname "$0")/.."
win=build/windows
linux=build/release
out=build/wine-check
rm -rf "$out" && mkdir -p "$out"

source scripts/wine.sh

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

# The same synthetic clip through the .so and through the DLL: Wine's GL is the same Mesa, so the
# frames must agree within rounding. The plug-in clock follows the host time and the time caption
# is replaced, so nothing depends on the wall clock. Then the walker with the person model's mask:
# the call-outs follow that mask, so the frames agree only when the network does.
compare_clip() {  # name, settings...
  local name=$1
  shift
  local clip=(--size 320x180 --frames 12 --fps 30 --set "Top_Right=CAMERA|LIVE" "$@")
  FX_DEMO_CLOCK=1 "$linux/ffgl-run" render "$linux/Qor_PinpointBox.so" "${clip[@]}" \
    --out "$out/$name-linux" >/dev/null
  FX_DEMO_CLOCK=1 run_wine "$win/ffgl-run.exe" render "$win/Qor_PinpointBox.dll" "${clip[@]}" \
    --out "$out/$name-windows" >/dev/null
  python3 - "$out/$name-linux" "$out/$name-windows" <<'PY'
import os, subprocess, sys
def rgba(path):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
                          check=True, capture_output=True).stdout
names = sorted(os.listdir(sys.argv[1]))
worst_mean, worst_share = 0.0, 0.0
for name in names:
    a, b = rgba(os.path.join(sys.argv[1], name)), rgba(os.path.join(sys.argv[2], name))
    if len(a) != len(b):
        sys.exit(f"FAIL: {name} differs in size between Linux and Windows")
    diffs = [abs(x - y) for x, y in zip(a, b)]
    worst_mean = max(worst_mean, sum(diffs) / len(diffs))
    worst_share = max(worst_share, sum(d > 24 for d in diffs) / len(diffs))
# Tolerance: mean difference under 1 level of 255, under 1% of the values off by more than 24.
if not names or worst_mean >= 1.0 or worst_share >= 0.01:
    sys.exit(f"FAIL: Linux and Windows frames differ (worst mean {worst_mean:.3f}, worst share {worst_share:.4f})")
print(f"ok: {sys.argv[1].rsplit('/', 1)[-1].rsplit('-', 1)[0]}: {len(names)} frames agree on Linux and Windows "
      f"(worst mean {worst_mean:.3f}, worst share {worst_share:.4f})")
PY
}
compare_clip clip
compare_clip person-model --set Scope=Person --set "Mask_Source=Person Model" --set Blob_Smooth=0.2
bash scripts/check-exports.sh "$win/Qor_PinpointBox.dll"
