#!/usr/bin/env bash
# The main job: sets everything up, builds the plug-in and renders it through the headless host.
#   (default)    the built-in synthetic clip: a walker crossing a brick wall, 120 frames (4 s)
#   --real       the PETS 2009 pedestrian clip (a real CCTV view) that the set-up extracts into
#                .cache/, 150 frames (15 s)
#   --frames N   renders N frames instead
#   --out DIR    writes into DIR instead of the run's own folder (below)
#   --build DIR  renders with the plug-in and ffgl-run already built in DIR; no set-up, no build
#   --guide      afterwards, remakes the picture guide in docs/ (scripts/guide.sh; takes minutes)
# Every other argument goes to ffgl-run render and wins over the demo's own settings (e.g.
# --set Insets=3, --alpha matte). Each run writes into its own folder, named from the input and
# the settings given: out/synthetic/, out/vtest/, out/synthetic_frames=30_Insets=3/, ... holding
# frames/ (PNGs over black, like the video), pinpointbox.mp4 and still.png. The plug-in clock and
# the {TIME} caption follow the clip's time, not the time the render takes.
set -euo pipefail
cd "$(dirname "$0")/.."
real=0
guide=0
frames=
out=
build=
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --real) real=1 ;;
    --guide) guide=1 ;;
    --out | --build)
      [ $# -ge 2 ] || { echo "demo: $1 needs a folder" >&2; exit 2; }
      if [ "$1" = --out ]; then out=$2; else build=$2; fi
      shift ;;
    --out=*) out=${1#--out=} ;;
    --build=*) build=${1#--build=} ;;
    --frames | --frames=*)
      if [ "$1" = --frames ]; then
        [ $# -ge 2 ] || { echo "demo: --frames needs a number" >&2; exit 2; }
        frames=$2
        shift
      else
        frames=${1#--frames=}
      fi
      [[ "$frames" =~ ^[1-9][0-9]{0,6}$ ]] || { echo "demo: --frames needs a whole number from 1, not '$frames'" >&2; exit 2; }
      args+=(--frames "$frames") ;;
    *) args+=("$1") ;;
  esac
  shift
done

# The run's folder name: the input, then each setting as name=value in the order given
# ("--set Insets=3" gives Insets=3, "--alpha matte" alpha=matte). Characters a file name should
# not hold become '-'; a name that lost characters that way, or was cut to length, gets a short
# hash of the settings, so different settings never share a folder.
run_name() {  # input, settings...
  local name=$1 raw=$1 part
  shift
  while [ $# -gt 0 ]; do
    raw+=$'\n'$1
    case "$1" in
      --set) part=${2-}; raw+=$'\n'${2-}; shift ;;
      --set=*) part=${1#--set=} ;;
      --*=*) part=${1#--} ;;
      --pad) part=pad ;;
      --*) part=${1#--}=${2-}; raw+=$'\n'${2-}; shift ;;
      *) part=$1 ;;
    esac
    name+=_$part
    shift
  done
  local clean
  clean=$(LC_ALL=C sed 's/[^A-Za-z0-9._=+-]/-/g' <<<"$name")
  if [ "$clean" != "$name" ] || [ ${#clean} -gt 100 ]; then
    clean="${clean:0:90}-$(printf '%s' "$raw" | sha256sum | cut -c1-8)"
  fi
  echo "$clean"
}

# Both clips come from fixed cameras. The synthetic one uses the README's static-camera settings,
# which keep the call-outs on the walker instead of on the motion trail behind him; the real one
# the learned background, which follows the people over that clip best.
if [ "$real" = 1 ]; then
  input=vtest
  # vtest.avi: 768x576 at 10 frames per second; 150 frames are 15 seconds of walkers.
  own=(--input .cache/vtest.avi --size 768x576 --frames 150 --fps 10
    --set Scope=Person --set Mask_Source=Background --set Blob_Smooth=0.2)
  still=70
else
  input=synthetic
  # One crossing of the walker at a natural pace: 120 frames, 4 seconds at 30 fps.
  own=(--size 960x540 --frames 120 --fps 30
    --set Blob_Smooth=0.2 --set Motion_Decay=0.7 --set Motion_Sens=0.8 --set Threshold=0.2)
  still=60
fi
[ -n "$out" ] || out=out/$(run_name "$input" "${args[@]}")
if [ -n "$frames" ] && [ "$frames" -lt "$still" ]; then still=$frames; fi

if [ -z "$build" ]; then
  bash scripts/setup.sh
  bash scripts/build.sh linux-release
  build=build/release
fi
[ -x "$build/ffgl-run" ] || { echo "demo: no ffgl-run in $build/ (bash scripts/build.sh linux-release builds it)" >&2; exit 2; }
echo "demo: rendering into $out/"
FX_DEMO_CLOCK=1 "$build/ffgl-run" render "$build/Qor_PinpointBox.so" "${own[@]}" --png-background black \
  "${args[@]}" --out "$out/frames" --mp4 "$out/pinpointbox.mp4"

# The still: the wanted frame, or the nearest earlier one written (--every keeps every K-th).
rm -f "$out/still.png"
for ((i = still; i >= 1; i--)); do
  frame=$(printf '%s/frames/frame_%05d.png' "$out" "$i")
  if [ -f "$frame" ]; then
    cp "$frame" "$out/still.png"
    echo "demo: frames in $out/frames, video $out/pinpointbox.mp4, still $out/still.png (frame $i)"
    break
  fi
done
[ -f "$out/still.png" ] || echo "demo: video $out/pinpointbox.mp4 (no PNG frames written, so no still)"
if [ "$guide" = 1 ]; then
  bash scripts/guide.sh
fi
