#!/usr/bin/env bash
# Configures and builds one flavour: linux-release (shipped .so), linux-debug (ASan+UBSan, tests)
# or windows (mingw-w64 DLL and ffgl-run.exe). Usage: scripts/build.sh <flavour>
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
case "${1:-linux-release}" in
  linux-release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF >/dev/null
    cmake --build build/release -j "$jobs" ;;
  linux-debug)
    cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON >/dev/null
    cmake --build build/debug -j "$jobs" ;;
  windows)
    # --no-warn-unused-cli: an existing build folder keeps its toolchain and would say so.
    cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF --no-warn-unused-cli >/dev/null
    cmake --build build/windows -j "$jobs" ;;
  *) echo "unknown flavour: $1" >&2; exit 2 ;;
esac
