#!/usr/bin/env bash
# The main job: sets everything up, builds the plug-in and renders it through the headless host.
# Each demo writes into its own folder:
#   (default)  the built-in synthetic clip  -> out/synthetic/ (frames/, pinpointbox.mp4, still.png)
#   --real     the PETS 2009 pedestrian clip (a real CCTV view) that setup extracts into .cache/
#                                           -> out/vtest/ (frames/, pinpointbox-vtest.mp4, still.png)
#   --guide    afterwards, remakes the picture guide in docs/ (scripts/guide.sh; takes minutes)
# Further arguments go to ffgl-run render and win over the demo's own settings (e.g. --set Insets=3).
set -euo pipefail
cd "$(dirname "$0")/.."
real=0
guide=0
while [ $# -gt 0 ]; do
  case "$1" in
    --real) real=1 ;;
    --guide) guide=1 ;;
    *) break ;;
  esac
  shift
done
# Both clips come from fixed cameras. The synthetic one uses the README's static-camera settings,
# which keep the call-outs on the walker instead of on the motion trail behind him; the real one
# the learned background, which follows the people over that clip best.
static_camera=(--set Blob_Smooth=0.2 --set Motion_Decay=0.7 --set Motion_Sens=0.8 --set Threshold=0.2)
learned_background=(--set Scope=Person --set Mask_Source=Background --set Blob_Smooth=0.2)

bash scripts/setup.sh
bash scripts/build.sh linux-release
if [ "$real" = 1 ]; then
  # vtest.avi: 768x576 at 10 frames per second; 150 frames are 15 seconds of walkers.
  dir=out/vtest
  build/release/ffgl-run render build/release/Qor_PinpointBox.so --input .cache/vtest.avi \
    --size 768x576 --frames 150 --fps 10 "${learned_background[@]}" --out $dir/frames \
    --mp4 $dir/pinpointbox-vtest.mp4 "$@"
  cp $dir/frames/frame_00070.png $dir/still.png
  echo "demo: frames in $dir/frames, video $dir/pinpointbox-vtest.mp4, still $dir/still.png"
else
  # One crossing of the walker at a natural pace: 120 frames, 4 seconds at 30 fps.
  dir=out/synthetic
  build/release/ffgl-run render build/release/Qor_PinpointBox.so --size 960x540 --frames 120 \
    --fps 30 "${static_camera[@]}" --out $dir/frames --mp4 $dir/pinpointbox.mp4 "$@"
  cp $dir/frames/frame_00060.png $dir/still.png
  echo "demo: frames in $dir/frames, video $dir/pinpointbox.mp4, still $dir/still.png"
fi
if [ "$guide" = 1 ]; then
  bash scripts/guide.sh
fi
