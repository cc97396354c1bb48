#!/usr/bin/env bash
# Builds the release plug-in and the soak command, and runs the soak: 10,000 frames of two chained
# instances at 320 x 32 (new parameter values every 50 frames, new texts and logo every 100, a
# resize every 500, a GL re-initialisation every 2,000), printing resident memory and live GL
# objects at frame 1,000 and at the end, and a verdict line (exit status 1 on growth). --short
# (run by scripts/test.sh) renders 300 frames: parameters every 10 frames, texts every 20, a
# resize and a re-initialisation every 50, figures at frame 100 and 300.
# Usage: scripts/soak.sh [qor-soak options: --short, --frames N, --size WxH, ...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target qor-soak Qor_PinpointBox
exec build/release/qor-soak build/release/Qor_PinpointBox.so "$@"
