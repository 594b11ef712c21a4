#!/usr/bin/env bash
# Runs the message-box tests on a virtual X display, in a Wine prefix of their own: a
# display must never reach the wineserver that the other tests share, where a box would
# wait for ever. Usage: run-box-tests.sh <wine-run.sh> <prefix> [--gtest] <test program> [args...]
#
# Every Wine process of the prefix runs under the display: the first one to start picks the
# desktop's graphics driver for all that follow, and one started without a display would
# leave every later message box without a window.
set -euo pipefail
export ZELK_WINEPREFIX="$2"
wine_run="$1"
shift 2
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wine_run="$1"; shift
  # Without a window manager, Wine waits two seconds for every closed managed window to be
  # withdrawn; unmanaged windows close at once.
  "$wine_run" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  status=0
  "$wine_run" "$@" || status=$?
  # Let the prefix shut down while its display still exists, so the next run starts afresh.
  WINEPREFIX="$ZELK_WINEPREFIX" wineserver -w || true
  exit $status' run-box-tests "$wine_run" "$@"
