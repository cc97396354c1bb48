#!/usr/bin/env bash
# Removes what building, testing, demos and packaging leave in the tree: build/, out/, dist/ and
# the download cache .cache/ (fonts, GLEW source, demo clip and the ~700 MB Wine prefix; the next
# scripts/setup.sh fetches them again). Committed files are never touched: only paths that git
# ignores are removed. When .cache is a link to a shared cache, only the link goes.
set -euo pipefail
cd "$(dirname "$0")/.."
for path in build out dist .cache; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  if [ -n "$(git ls-files -- "$path" | head -n 1)" ]; then
    echo "clean: $path holds committed files; left alone" >&2
    continue
  fi
  before=$(du -sh "$path" 2>/dev/null | cut -f1)
  if [ -L "$path" ]; then rm "$path"; else rm -rf "$path"; fi
  echo "clean: removed $path ($before)"
done
