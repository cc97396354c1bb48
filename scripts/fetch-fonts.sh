#!/usr/bin/env bash
# Fetches the eight embedded caption fonts from their npm releases at pinned versions, checks each
# .ttf against its pinned SHA-256 and keeps it, with its SIL Open Font License text, under
# .cache/fonts/. Idempotent: fonts already present with the right checksum are not fetched again.
# Prints one line per font it fetches and nothing when every font is there.
set -euo pipefail
cd "$(dirname "$0")/.."

out=.cache/fonts
mkdir -p "$out/licences"

# package  version  path of the .ttf inside the package  sha-256 of that .ttf
fonts=(
  "anton           0.4.2 400Regular/Anton_400Regular.ttf          97aae409210d255fb3b92f18c8af2ed14941e10a1ee134a35bb91f52086de1d0"
  "oswald          0.4.2 400Regular/Oswald_400Regular.ttf         147373bfe10a9b1e0eb649bcf6408566d0cb7334271845f24d4c224cca1c4412"
  "bebas-neue      0.4.1 400Regular/BebasNeue_400Regular.ttf      830ea186acffc2316ed1a4e42319246ba3b46b04e33a211079249bf901193f04"
  "be-vietnam-pro  0.4.1 900Black/BeVietnamPro_900Black.ttf       7e7cb663fd30c299e8582cd2789b14a48ffb124a351f0069e29cf53167e847a5"
  "archivo-black   0.4.1 400Regular/ArchivoBlack_400Regular.ttf   eebc45532e97d1c28998f1a44029562452df7fecc20401ad2eb06f53126a2602"
  "share-tech-mono 0.4.1 400Regular/ShareTechMono_400Regular.ttf  911a85f56c44e8a712458513e6972a3e296ee9a84e70754462d03de3f3609c2b"
  "vt323           0.4.1 400Regular/VT323_400Regular.ttf          cee34b1d391e4b77b07b514f2c9c98fb2f60b49d4936fde107d212cceac5e012"
  "press-start-2p  0.4.1 400Regular/PressStart2P_400Regular.ttf   8d0248e41694fdd875dbcde859ee1bae5982ecfdc6c7e5e451b48950d29ba95a"
)

sha_ok() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

for line in "${fonts[@]}"; do
  read -r pkg version ttf sha <<<"$line"
  name=$(basename "$ttf")
  licence="$out/licences/${name%.ttf}-OFL.txt"
  if sha_ok "$out/$name" "$sha" && [ -s "$licence" ]; then
    continue
  fi
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  echo "fetch-fonts: fetching $name from @expo-google-fonts/$pkg@$version (npm) into $out/"
  (cd "$tmp" && npm pack --silent "@expo-google-fonts/$pkg@$version" >/dev/null)
  tar -xzf "$tmp"/*.tgz -C "$tmp" "package/$ttf" package/LICENSE_FONT
  if ! sha_ok "$tmp/package/$ttf" "$sha"; then
    echo "fetch-fonts: SHA-256 mismatch for $name from @expo-google-fonts/$pkg@$version" >&2
    echo "fetch-fonts:   expected $sha" >&2
    echo "fetch-fonts:   got      $(sha256sum "$tmp/package/$ttf" | cut -d' ' -f1)" >&2
    exit 1
  fi
  cp "$tmp/package/$ttf" "$out/$name"
  cp "$tmp/package/LICENSE_FONT" "$licence"
  rm -rf "$tmp"
  trap - EXIT
done
