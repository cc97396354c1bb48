# Sourced by the Windows checks: runs Windows programs under Wine on a private Xvfb display.
# run_wine waits for Wine's background processes (wineserver, the desktop process) to end before
# the display goes away; otherwise they print "X connection to :99 broken" and "XIO: fatal IO
# error" on every passing run.
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/.cache/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml="
run_wine() {
  xvfb-run -a -s '-screen 0 1024x768x24' sh -c 'wine "$@"; status=$?; wineserver -w; exit $status' wine "$@"
}
if [ ! -d "$WINEPREFIX" ]; then
  echo "wine: creating the Wine prefix in $WINEPREFIX (first run only, about 700 MB)"
  run_wine cmd /c exit >/dev/null 2>&1 || true
fi
