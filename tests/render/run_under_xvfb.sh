#!/bin/sh
# Runs a window test program on a virtual display; exits 77 (skipped) when there is none to be had.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (apt-get install xvfb xauth)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
