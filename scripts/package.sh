#!/usr/bin/env bash
# Writes the release packages of the committed tree (HEAD) into dist/:
#   QorPinpointBox-<version>-windows-x64.zip      the DLL, README.txt, licences/
#   QorPinpointBox-<version>-linux-x86_64.tar.gz  the .so, README.txt, licences/
#   SHA256SUMS
# <version> is the plug-in's own version as the built library reports it (1.0) and a build
# number, the count of commits up to HEAD: 1.0.<count>. The same commit gives the same bytes:
# fixed file times (the commit's time), owners, modes and order, and no build paths or link time
# stamps in the libraries (see CMakeLists.txt).
# When the working tree holds no change (git status shows nothing), the shipped flavours of
# scripts/build.sh (build/release, build/windows) are brought up to date and packaged. Otherwise
# HEAD is exported into build/package/src and built there, so uncommitted files never reach a
# package. Options: --fresh always exports and builds from scratch, --out DIR writes somewhere
# else than dist/.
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
if [ "$fresh" = 0 ] && [ -z "$(git status --porcelain)" ]; then
  bash scripts/build.sh linux-release
  bash scripts/build.sh windows
  linux=build/release
  windows=build/windows
else
  src=$work/src
  echo "package: building HEAD from a clean export in $work (the Linux library, then the Windows DLL)"
  if [ "$fresh" = 1 ]; then rm -rf "$work"; fi
  if [ "$(cat "$work/commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$work" && mkdir -p "$src"
    git archive --format=tar HEAD | tar -x -C "$src"
    echo "$commit" >"$work/commit"
  fi
  # The fetched files outside the export read as they do in the tree (./.cache/...); the export's
  # own folder is mapped to "." by CMakeLists.txt.
  flags="-ffile-prefix-map=$root=."
  common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
    "-DQOR_FONT_DIR=$root/.cache/fonts" "-DQOR_MODEL_DIR=$root/.cache/selfie-segmentation")
  build() {  # the library and the host tool in one build folder; the log is shown when it fails
    if ! cmake --build "$1" -j "$(nproc)" --target Qor_PinpointBox ffgl-run >"$1/package-build.log" 2>&1; then
      cat "$1/package-build.log" >&2
      echo "package: the build in $1 failed" >&2
      exit 1
    fi
  }
  linux=$work/linux
  windows=$work/windows
  cmake -S "$src" -B "$linux" "${common[@]}" >/dev/null
  build "$linux"
  cmake -S "$src" -B "$windows" "${common[@]}" "-DCMAKE_TOOLCHAIN_FILE=$root/$src/cmake/mingw-w64.cmake" \
    "-DQOR_GLEW_SRC=$root/.cache/glew-src" >/dev/null
  build "$windows"
fi

# The licences shipped beside the library: the embedded fonts', the embedded network's (its
# origin and the Apache License text) and the linked libraries'.
licences=$work/licences
rm -rf "$licences" && mkdir -p "$licences"
cp "$linux/fonts-licences/"*-OFL.txt "$licences/"
cp .cache/selfie-segmentation/ORIGIN.txt "$licences/MediaPipe-ORIGIN.txt"
cp /usr/share/common-licenses/Apache-2.0 "$licences/MediaPipe-Apache-2.0.txt"
cp .cache/glew-src/LICENSE.txt "$licences/GLEW-LICENSE.txt"
sed -n '/This software is available under 2 licenses/,$p' /usr/include/stb/stb_image.h |
  grep -v '^\*/' >"$licences/stb-LICENSE.txt"

# The parameter list comes from the library itself; the machine's installed fonts are left out.
"$linux/ffgl-run" info "$linux/Qor_PinpointBox.so" | python3 scripts/normalise-info.py >"$work/info.txt"
rm -rf "$out"
python3 scripts/package.py --info "$work/info.txt" --build "$count" --commit "$commit" --time "$stamp" \
  --licences "$licences" --windows "$windows/Qor_PinpointBox.dll" --linux "$linux/Qor_PinpointBox.so" \
  --out "$out"
