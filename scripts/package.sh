#!/usr/bin/env bash
# Builds the shipped flavours from a clean export of the committed tree (HEAD: uncommitted files
# never reach a package) and writes the release packages into dist/:
#   QorPinpointBox-<version>-windows-x64.zip      the DLL, README.txt, licences/
#   QorPinpointBox-<version>-linux-x86_64.tar.gz  the .so, README.txt, licences/
#   SHA256SUMS
# <version> is the plug-in's own version as the built library reports it (1.0) and a build
# number, the count of commits up to HEAD: 1.0.<count>. The same commit gives the same bytes:
# fixed file times (the commit's time), owners, modes and order, and build paths mapped away.
# Options: --fresh rebuilds from scratch (otherwise the build folders of the same commit are
# reused), --out DIR writes somewhere else than dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=0
out=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --out) out=$2; shift ;;
    *) echo "package: unknown option $1 (options: --fresh, --out DIR)" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/setup.sh >/dev/null

root=$PWD
work=build/package
commit=$(git rev-parse HEAD)
count=$(git rev-list --count HEAD)
stamp=$(git log -1 --format=%ct HEAD)
src=$work/src
if [ "$fresh" = 1 ]; then rm -rf "$work"; fi
if [ "$(cat "$work/commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$work" && mkdir -p "$src"
  git archive --format=tar HEAD | tar -x -C "$src"
  echo "$commit" >"$work/commit"
fi
# Paths under the tree (export, cache, build folders) are mapped to relative ones, so where the
# tree sits does not change a byte of the libraries.
flags="-ffile-prefix-map=$root=."
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
  "-DQOR_FONT_DIR=$root/.cache/fonts")
build() {  # the library and the host tool in one build folder; the log is shown when it fails
  if ! cmake --build "$1" -j "$(nproc)" --target Qor_PinpointBox ffgl-run >"$1/package-build.log" 2>&1; then
    cat "$1/package-build.log" >&2
    echo "package: the build in $1 failed" >&2
    exit 1
  fi
}
cmake -S "$src" -B "$work/linux" "${common[@]}" >/dev/null
build "$work/linux"
# The DLL gets no link time stamp in its header.
LDFLAGS=-Wl,--no-insert-timestamp cmake -S "$src" -B "$work/windows" "${common[@]}" \
  "-DCMAKE_TOOLCHAIN_FILE=$root/$src/cmake/mingw-w64.cmake" "-DQOR_GLEW_SRC=$root/.cache/glew-src" >/dev/null
build "$work/windows"

# The licences shipped beside the library: the embedded fonts' and the linked libraries'.
licences=$work/licences
rm -rf "$licences" && mkdir -p "$licences"
cp "$work/linux/fonts-licences/"*-OFL.txt "$licences/"
cp .cache/glew-src/LICENSE.txt "$licences/GLEW-LICENSE.txt"
sed -n '/This software is available under 2 licenses/,$p' /usr/include/stb/stb_image.h |
  grep -v '^\*/' >"$licences/stb-LICENSE.txt"

# The parameter list comes from the library itself; the machine's installed fonts are left out.
"$work/linux/ffgl-run" info "$work/linux/Qor_PinpointBox.so" | python3 scripts/normalise-info.py >"$work/info.txt"
rm -rf "$out"
python3 scripts/package.py --info "$work/info.txt" --build "$count" --commit "$commit" --time "$stamp" \
  --licences "$licences" --windows "$work/windows/Qor_PinpointBox.dll" --linux "$work/linux/Qor_PinpointBox.so" \
  --out "$out"
