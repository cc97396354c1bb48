#!/usr/bin/env bash
# The demo's argument handling, rendered with the ffgl-run and plug-in of a build folder: a copy of
# scripts/demo.sh in a scratch tree renders a few small frames per run, into the tree's out/.
# Usage: demo_arguments.sh <source tree> <build folder> <scratch folder>
set -euo pipefail
source_tree=$1 build=$2 tree=$3
rm -rf "$tree" && mkdir -p "$tree/scripts"
cp "$source_tree/scripts/demo.sh" "$tree/scripts/"
log=$tree/demo.log
fail() {
  echo "FAIL: $*" >&2
  cat "$log" >&2
  exit 1
}
demo() {  # the demo at a small size; its output goes to $log
  bash "$tree/scripts/demo.sh" --build "$build" --size 96x54 "$@" >"$log" 2>&1
}
frames_in() { (cd "$1/frames" && ls) | tr '\n' ' '; }

# --frames 7 renders seven frames; the still comes from the last, as the usual still frame lies
# beyond them.
demo --frames 7 || fail "--frames 7 failed"
seven=$tree/out/synthetic_size=96x54_frames=7
[ "$(frames_in "$seven")" = "frame_00001.png frame_00002.png frame_00003.png frame_00004.png frame_00005.png frame_00006.png frame_00007.png " ] ||
  fail "--frames 7 wrote: $(frames_in "$seven")"
cmp -s "$seven/still.png" "$seven/frames/frame_00007.png" || fail "the still of --frames 7 is not frame 7"
[ -s "$seven/pinpointbox.mp4" ] || fail "no video for --frames 7"

# Every 4th of 6 frames: frames 1 and 5 exist, so the still is frame 5. The same with an extra
# --set goes into its own folder, and the setting reaches the render.
demo --frames 6 --every 4 || fail "--frames 6 --every 4 failed"
plain=$tree/out/synthetic_size=96x54_frames=6_every=4
[ "$(frames_in "$plain")" = "frame_00001.png frame_00005.png " ] || fail "--every 4 wrote: $(frames_in "$plain")"
cmp -s "$plain/still.png" "$plain/frames/frame_00005.png" || fail "the still of --every 4 is not frame 5"
demo --frames 6 --every 4 --set HUD=0 || fail "--set HUD=0 failed"
hudless=$tree/out/synthetic_size=96x54_frames=6_every=4_HUD=0
[ -f "$hudless/still.png" ] || fail "no still in $hudless"
! cmp -s "$plain/still.png" "$hudless/still.png" || fail "--set HUD=0 did not change the picture"

# Settings that only differ in characters a file name cannot hold still get folders of their own.
demo --frames 1 --every 0 --set 'Top_Left=A|B' || fail "Top_Left=A|B failed"
demo --frames 1 --every 0 --set 'Top_Left=A/B' || fail "Top_Left=A/B failed"
odd=$(cd "$tree/out" && ls -d synthetic_size=96x54_frames=1_every=0_Top_Left=A-B-* | wc -l)
[ "$odd" = 2 ] || fail "Top_Left=A|B and Top_Left=A/B share a folder: $(ls "$tree/out")"

# A matte run with --out: the frames lie over black like the video, so they are opaque.
demo --frames 1 --alpha matte --out "$tree/matte" || fail "--alpha matte --out failed"
/usr/bin/python3 - "$tree/matte/still.png" <<'PY' || fail "the matte still is not opaque"
import sys
from PIL import Image
alpha = Image.open(sys.argv[1]).convert("RGBA").getchannel("A")
sys.exit(0 if alpha.getextrema() == (255, 255) else 1)
PY

# A wrong setting stops with ffgl-run's own message; a wrong --frames with the demo's.
! demo --frames 1 --set Zom=3 || fail "--set Zom=3 did not fail"
grep -q "closest: Zoom" "$log" || fail "--set Zom=3 without ffgl-run's hint"
[ ! -e "$tree/out/synthetic_size=96x54_frames=1_Zom=3" ] || fail "the refused --set Zom=3 left a folder"
! demo --frames 0 || fail "--frames 0 did not fail"
grep -q "demo: --frames needs a whole number" "$log" || fail "--frames 0 without the demo's reason"

# Every run kept its output.
for dir in "$seven" "$plain" "$hudless"; do
  [ -f "$dir/still.png" ] && [ -s "$dir/pinpointbox.mp4" ] || fail "$dir lost its output"
done
echo "ok: demo arguments"
