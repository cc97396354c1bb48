#!/usr/bin/env bash
# Builds the release plug-in and the soak command, and runs the soak: 10,000 frames of two chained
# instances at 320 x 32 (new parameter values every 50 frames, new texts and logo every 100, a
# resize and a GL re-initialisation every 500), printing resident memory, heap and live GL objects
# of each kind every 1,000 frames, and a verdict line (exit status 1 when a figure rose above the
# first checkpoint's). --short (run by scripts/test.sh) renders 300 frames: parameters every 10
# frames, texts every 20, a resize and a re-initialisation every 50, figures every 100.
# Usage: scripts/soak.sh [qor-soak options: --short, --frames N, --size WxH, ...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target qor-soak Qor_PinpointBox
exec build/release/qor-soak build/release/Qor_PinpointBox.so "$@"
