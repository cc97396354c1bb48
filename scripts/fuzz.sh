#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviourSanitizer) in
# build/fuzz and runs each for the given number of seconds (default 60), starting from its seeds:
# the embedded fonts and the installed fonts, their naming tables, caption texts, small pictures
# and plugMain call sequences. Usage: scripts/fuzz.sh [seconds] [target...]. A crash stops the run
# with its input saved in build/fuzz/artifacts/; turn it into a small fixture run by the normal
# tests (plugMain sequences: tests/fuzz/regressions/plugmain, replayed by plugmain_regressions).
# FUZZ_SEED=n fixes libFuzzer's random seed, so the test command's short runs take the same path
# on every machine; without it each run explores anew.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQOR_FUZZ=ON -DQOR_TESTS=OFF >/dev/null
mapfile -t manifest <"$build/fuzz-targets.txt"
targets=()
for line in "${manifest[@]}"; do targets+=("${line%% *}"); done
[ $# -gt 0 ] && targets=("$@")
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Seeds made from files on this machine: font files, and the naming tables inside them.
seeds=$build/fuzz-seeds
mkdir -p "$seeds/fonts" "$seeds/name-tables"
fonts=(.cache/fonts/*.ttf)
while IFS= read -r f; do fonts+=("$f"); done < <(find /usr/share/fonts -name '*.tt[fc]' 2>/dev/null | head -n 8)
for f in "${fonts[@]}"; do
  [ -f "$f" ] || continue
  # Seed inputs start with the face-index byte.
  { printf '\0'; cat "$f"; } >"$seeds/fonts/$(basename "$f")"
done
python3 - "$seeds/name-tables" "${fonts[@]}" <<'PY'
import struct, sys, os
out = sys.argv[1]
for path in sys.argv[2:]:
    data = open(path, 'rb').read()
    if len(data) < 12: continue
    count = struct.unpack('>H', data[4:6])[0]
    for i in range(count):
        tag, _, off, length = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
        if tag == b'name':
            open(os.path.join(out, os.path.basename(path) + '.name'), 'wb').write(data[off:off + length])
PY

# Mesa's software rasteriser keeps allocations until unload (the GL targets).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
mkdir -p "$build/artifacts"
status=0
for line in "${manifest[@]}"; do
  read -r -a fields <<<"$line"
  name=${fields[0]}
  [[ " ${targets[*]} " == *" $name "* ]] || continue
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  # Fields after the name are seed folders and the target's own flags (later flags win).
  seed=()
  [ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")
  if ! "$build/$name" "${seed[@]}" -max_total_time="$seconds" -max_len=400000 -timeout=10 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$corpus" "${fields[@]:1}" \
      >"$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED, see $build/$name.log"
    tail -n 40 "$build/$name.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb' "$build/$name.log" |
      sed "s/^/fuzz: $name /"
  fi
done
exit $status
