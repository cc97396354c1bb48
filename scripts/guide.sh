#!/usr/bin/env bash
# Remakes the picture guide in docs/: one contact sheet per group of parameters, each tile the
# plug-in rendered over the real footage with one setting and labelled with it. The sheets and
# their tiles are listed in scripts/guide-sheets.txt. Usage: scripts/guide.sh [SHEET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
bash scripts/build.sh linux-release
# Debian's own Python, which has python3-pil (another python3 may come first on PATH).
/usr/bin/python3 scripts/guide.py "$@"
