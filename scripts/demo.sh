#!/usr/bin/env bash
# The main job: sets everything up, builds the plug-in and renders it through the headless host
# into out/ (PNG frames, an MP4 and a still). By default over the built-in synthetic clip; with
# --real over the PETS 2009 pedestrian clip (a real CCTV view) that setup extracts into .cache/.
# Further arguments go to ffgl-run render (e.g. --set Insets=3).
set -euo pipefail
cd "$(dirname "$0")/.."
real=0
if [ "${1:-}" = "--real" ]; then
  real=1
  shift
fi
bash scripts/setup.sh
bash scripts/build.sh linux-release
rm -rf out/frames && mkdir -p out
if [ "$real" = 1 ]; then
  # vtest.avi: 768x576 at 10 frames per second; 150 frames are 15 seconds of walkers.
  build/release/ffgl-run render build/release/Qor_PinpointBox.so --input .cache/vtest.avi \
    --size 768x576 --frames 150 --fps 10 --out out/frames --mp4 out/pinpointbox-vtest.mp4 --set Scope=Person --set Mask_Source=Background "$@"
  cp out/frames/frame_00070.png out/still-vtest.png
  echo "demo: frames in out/frames, video out/pinpointbox-vtest.mp4, still out/still-vtest.png"
else
  build/release/ffgl-run render build/release/Qor_PinpointBox.so --size 960x540 --frames 120 \
    --fps 30 --out out/frames --mp4 out/pinpointbox.mp4 "$@"
  cp out/frames/frame_00060.png out/still.png
  echo "demo: frames in out/frames, video out/pinpointbox.mp4, still out/still.png"
fi
