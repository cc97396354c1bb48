#!/usr/bin/env bash
# Benchmark: steady 1920x1080 frames of the plug-in with default parameters against a
# pass-through effect, GPU-timed, with the plug-in's own per-stage times. Prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh linux-release
build/release/qor-frame-bench build/release/Qor_PinpointBox.so build/release/Qor_PassThrough.so "$@"
