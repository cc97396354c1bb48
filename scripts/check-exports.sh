#!/usr/bin/env bash
# Fails unless a plug-in module exports exactly plugMain and SetLogCallback, and (for the DLL)
# imports only Windows system DLLs, so no runtime DLL has to sit beside it.
set -euo pipefail
module=$1
expected=$'SetLogCallback\nplugMain'
case "$module" in
  *.dll)
    dump=$(x86_64-w64-mingw32-objdump -p "$module")
    exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[ \t]*\[/{print $NF;next} f{f=0}' <<<"$dump" | sort)
    imports=$(grep 'DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort -u)
    bad=$(grep -v -E '^(kernel32|msvcrt|opengl32|user32|gdi32|advapi32|shell32|ws2_32)\.dll$' <<<"$imports" || true)
    if [ -n "$bad" ]; then echo "FAIL $module imports non-system DLLs: $bad" >&2; exit 1; fi ;;
  *)
    exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort) ;;
esac
if [ "$exports" != "$expected" ]; then
  echo "FAIL $module exports:" >&2; echo "$exports" >&2; exit 1
fi
echo "ok: $module exports exactly plugMain and SetLogCallback"
