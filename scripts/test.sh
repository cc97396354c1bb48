#!/usr/bin/env bash
# Sets everything up and runs every test: the Linux suites (ASan+UBSan build) through CTest, the
# export check of the shipped .so, the Windows DLL under Wine, the release packages, and each
# fuzz target for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh linux-debug
bash scripts/build.sh linux-release
bash scripts/build.sh windows
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
(cd build/debug && ctest --output-on-failure -j "$(nproc)")
bash scripts/check-exports.sh build/release/Qor_PinpointBox.so
bash scripts/test-windows.sh
bash scripts/test-package.sh
bash scripts/fuzz.sh 30
echo "all tests passed"
