#!/usr/bin/env bash
# Frame benchmark (Release build): what the plug-in costs a host that presents every frame, at
# 1280x720, 1920x1080 and 3840x2160, against a one-pass copy and the pass-through plug-in drawn
# in the same run; CPU time in plugMain, glGet* calls per frame and the stage breakdown. Then the
# debris stage at 1920x1080 against the one-pass copy (qor-debris-bench).
# Prints figures only; a full run takes well over ten minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh linux-release
build/release/qor-frame-bench build/release/Qor_PinpointBox.so build/release/Qor_PassThrough.so
build/release/qor-debris-bench build/release/Qor_PinpointBox.so
