#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and demos with, and fetches the
# GLEW release source used by the Windows cross-build and the real-footage demo clip. Idempotent:
# a second run changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates curl xz-utils
  libglew-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libstb-dev libgtest-dev googletest
  g++-mingw-w64-x86-64 wine wine64 xvfb xauth
  ffmpeg dpkg-dev unicode-data python3 python3-pil
  clang libclang-rt-14-dev
)

sudo_if() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# A temporary folder that apt's download sandbox user can write to: as root, apt fetches as
# '_apt' and otherwise warns that it downloads unsandboxed.
download_dir() {
  local dir
  dir=$(mktemp -d)
  if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$dir"; fi
  echo "$dir"
}

# Source packages (GLEW's release source for mingw) need a deb-src entry.
src_list=/etc/apt/sources.list.d/qor-deb-src.sources
if [ ! -f "$src_list" ]; then
  sudo_if tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  rm -f .cache/apt-updated
fi

# npm fetches the fonts; the machine's own Node.js usually carries it, else Debian's npm.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
mkdir -p .cache
if [ ${#missing[@]} -gt 0 ] || [ ! -f .cache/apt-updated ]; then
  sudo_if apt-get update -qq
  touch .cache/apt-updated
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  # debconf's note that it delays configuration without apt-utils is noise on a fresh machine.
  sudo_if env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    2> >(grep -v 'delaying package configuration, since apt-utils is not installed' >&2) >/dev/null
fi

# GLEW release source (the orig tarball of Debian's glew source package).
glew_dir=.cache/glew-src
if [ ! -f "$glew_dir/src/glew.c" ]; then
  tmp=$(download_dir)
  (cd "$tmp" && apt-get source --download-only -qq glew >/dev/null)
  tarball=$(ls "$tmp"/glew_*.orig.tar.* | head -n 1)
  rm -rf "$glew_dir" && mkdir -p "$glew_dir"
  tar -xf "$tarball" -C "$glew_dir" --strip-components=1
  rm -rf "$tmp"
fi
# The real-footage demo clip: the PETS 2009 pedestrian view that Debian's opencv-doc ships. Only
# the clip is kept; the package is fetched into a temporary folder and never installed.
if [ ! -f .cache/vtest.avi ]; then
  tmp=$(download_dir)
  (cd "$tmp" && apt-get download -qq opencv-doc >/dev/null)
  dpkg-deb --fsys-tarfile "$tmp"/opencv-doc_*.deb |
    tar -xO ./usr/share/doc/opencv-doc/examples/data/vtest.avi >.cache/vtest.avi.part
  mv .cache/vtest.avi.part .cache/vtest.avi
  rm -rf "$tmp"
fi
# The embedded caption fonts (npm releases, pinned versions and checksums).
bash scripts/fetch-fonts.sh
echo "setup: done"
