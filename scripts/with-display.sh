#!/usr/bin/env bash
# Runs a command with one Xvfb display for all the Wine programs it starts.
set -u
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
for n in $(seq 90 140); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  export DISPLAY=:$n
  "$@"; rc=$?
  kill $xvfb 2>/dev/null
  exit $rc
done
echo "with-display: no free display" >&2
exit 1
