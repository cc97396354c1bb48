#!/usr/bin/env bash
# The main job: sets everything up, builds the plug-in and renders it through the headless host
# over the built-in synthetic clip into out/ (PNG frames, an MP4 and a still).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh linux-release
rm -rf out/frames && mkdir -p out
build/release/ffgl-run render build/release/Qor_PinpointBox.so --size 960x540 --frames 120 \
  --fps 30 --out out/frames --mp4 out/pinpointbox.mp4 "$@"
cp out/frames/frame_00060.png out/still.png
echo "demo: frames in out/frames, video out/pinpointbox.mp4, still out/still.png"
