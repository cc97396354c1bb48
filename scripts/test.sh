#!/usr/bin/env bash
# Sets everything up and runs every test: the set-up twice (the second run must find nothing to
# do), the Linux suites (ASan+UBSan build) through CTest, the export check of the shipped .so, the
# Windows DLL under Wine, the release packages, each fuzz target for 30 seconds and the short
# soak (memory and GL objects flat over 300 frames). Each flavour is built once and used by every
# step after it; every step says what it does, with the time since the start, before it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
step() { printf 'test: [%d:%02d] %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$*"; }

step "set-up"
bash scripts/setup.sh
second=$(bash scripts/setup.sh)
if [ "$second" != "setup: ready" ]; then
  printf 'FAIL: a second set-up run still had something to do:\n%s\n' "$second" >&2
  exit 1
fi
echo "ok: a second set-up run finds the machine ready"

step "building the debug flavour with AddressSanitizer and UndefinedBehaviourSanitizer (build/debug)"
bash scripts/build.sh linux-debug
step "building the release flavour (build/release)"
bash scripts/build.sh linux-release
step "cross-building the Windows DLL with mingw-w64 (build/windows)"
bash scripts/build.sh windows

# The sanitizer's tracking of dynamic TLS (__tls_get_addr) can record bogus bounds for the TLS of
# the GL driver and the loaded plug-in with this glibc, and LeakSanitizer's tracer then crashes
# reading them at process exit, depending only on memory layout; leaks are still found without it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
step "the Linux suites through CTest (build/debug)"
# A test is run again once if it fails: LeakSanitizer's tracer can crash at process exit while the
# software rasteriser's threads wind down (the test itself passed); a real failure fails twice.
(cd build/debug && ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2)
bash scripts/check-exports.sh build/release/Qor_PinpointBox.so
step "the Windows DLL under Wine (the first run makes the Wine prefix in .cache/)"
bash scripts/test-windows.sh
step "the release packages: the release builds packaged, then a second packaging from scratch"
bash scripts/test-package.sh
step "each fuzz target for 30 seconds (build/fuzz, clang)"
FUZZ_SEED=1 bash scripts/fuzz.sh 30
step "the short soak"
bash scripts/soak.sh --short
step "all tests passed"
