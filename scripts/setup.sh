#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and demos with, and fetches what is
# not packaged into .cache/: the GLEW release source for the Windows cross-build, the real-footage
# demo clip and the embedded caption fonts. Each step checks first whether it is needed and says
# in one line what it installs or fetches; on a ready machine the only line is "setup: ready".
# A step that fetches something new follows the same pattern: a check, one line, the fetch
# (pinned and checksummed, like scripts/fetch-fonts.sh).
# Nothing is added to the system's apt sources: the GLEW source package is looked up through a
# private apt configuration in a temporary folder.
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
# npm fetches the fonts; the machine's own Node.js usually carries it, else Debian's npm.
command -v npm >/dev/null 2>&1 || packages+=(npm)

step() { echo "setup: $*"; }
sudo_if() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# A temporary folder that apt's download sandbox user can write to: as root, apt fetches as
# '_apt' and otherwise warns that it downloads unsandboxed.
download_dir() {
  local dir
  dir=$(mktemp -d)
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts" "$dir/files"
  if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then chown -R _apt "$dir"; fi
  echo "$dir"
}

# Runs an apt command as root, waiting while another package manager (an unattended upgrade, a
# second set-up) holds apt's or dpkg's lock: says so once and gives up after 10 minutes, with
# apt's own reason. Other failures stop at once with apt's messages.
apt_locked() {
  local deadline=$((SECONDS + 600)) waiting=0 err status
  err=$(mktemp)
  while true; do
    status=0
    # debconf's note that it delays configuration without apt-utils is noise on a fresh machine.
    sudo_if env DEBIAN_FRONTEND=noninteractive "$@" 2>"$err" >/dev/null || status=$?
    if [ "$status" = 0 ] || ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$err"; then
      grep -v 'delaying package configuration, since apt-utils is not installed' "$err" >&2 || true
      rm -f "$err"
      return "$status"
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "setup: gave up after 10 minutes: another package manager still holds its lock ($(grep -m 1 -E 'lock' "$err"))" >&2
      rm -f "$err"
      return 1
    fi
    if [ "$waiting" = 0 ]; then
      step "another package manager is running (apt or dpkg holds its lock); waiting for it, up to 10 minutes"
      waiting=1
    fi
    sleep 5
  done
}

mkdir -p .cache
# dpkg-query fails when it has never heard of a package; the ones it lists are enough.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done

# The package lists are refreshed only when something is installed or downloaded through them.
lists_fresh=0
refresh_lists() {
  [ "$lists_fresh" = 0 ] || return 0
  step "updating the package lists (apt-get update)"
  apt_locked apt-get update -qq
  lists_fresh=1
}

if [ ${#missing[@]} -gt 0 ]; then
  refresh_lists
  step "installing ${#missing[@]} Debian packages: ${missing[*]}"
  apt_locked apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The GLEW release source (the orig tarball of Debian's glew source package). The source index
# comes through a private apt configuration, so the system's apt sources stay as they are.
glew_dir=.cache/glew-src
if [ ! -f "$glew_dir/src/glew.c" ]; then
  step "fetching the GLEW release source (Debian's glew source package) into $glew_dir/"
  tmp=$(download_dir)
  echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
    >"$tmp/sources.list"
  private=(-o "Dir::Etc::SourceList=$tmp/sources.list" -o "Dir::Etc::SourceParts=$tmp/parts"
    -o "Dir::State::Lists=$tmp/lists" -o "Dir::Cache=$tmp/cache")
  apt-get "${private[@]}" update -qq
  (cd "$tmp/files" && apt-get "${private[@]}" source --download-only -qq glew >/dev/null)
  tarball=$(ls "$tmp"/files/glew_*.orig.tar.* | head -n 1)
  rm -rf "$glew_dir" && mkdir -p "$glew_dir"
  tar -xf "$tarball" -C "$glew_dir" --strip-components=1
  rm -rf "$tmp"
fi

# The real-footage demo clip (the PETS 2009 pedestrian view) and the two test pictures of people
# for the segmentation network, all from Debian's opencv-doc. Only these files are kept; the
# package is fetched into a temporary folder and never installed.
opencv_data=./usr/share/doc/opencv-doc/examples/data
if [ ! -f .cache/vtest.avi ] || [ ! -f .cache/pictures/messi5.jpg ] || [ ! -f .cache/pictures/basketball1.png ]; then
  refresh_lists
  step "fetching vtest.avi, messi5.jpg and basketball1.png (from Debian's opencv-doc package, not installed) into .cache/"
  tmp=$(download_dir)
  (cd "$tmp/files" && apt-get download -qq opencv-doc >/dev/null)
  mkdir -p "$tmp/data" .cache/pictures
  dpkg-deb --fsys-tarfile "$tmp"/files/opencv-doc_*.deb |
    tar -x -C "$tmp/data" "$opencv_data/vtest.avi" "$opencv_data/messi5.jpg" "$opencv_data/basketball1.png"
  cp "$tmp/data/$opencv_data/messi5.jpg" "$tmp/data/$opencv_data/basketball1.png" .cache/pictures/
  mv "$tmp/data/$opencv_data/vtest.avi" .cache/vtest.avi
  rm -rf "$tmp"
fi

# The embedded caption fonts (npm releases, pinned versions and checksums).
bash scripts/fetch-fonts.sh
# The person segmentation network (npm release, pinned version and checksum).
bash scripts/fetch-model.sh

# Earlier set-ups added a deb-src entry to the system's apt sources; nothing needs it now.
old_src_list=/etc/apt/sources.list.d/qor-deb-src.sources
if [ -f "$old_src_list" ]; then
  step "removing $old_src_list, which an earlier set-up added"
  sudo_if rm -f "$old_src_list"
fi
step "ready"
