#!/usr/bin/env bash
# Runs a Win32 program under Wine in the project's own test prefix (never ~/.wine).
# The prefix is made once, 32-bit, with HOME inside the build tree so that the desktop and
# start-menu folders that tests fill never reach a real home folder. KV_WINEPREFIX and
# KV_WINEARCH=win64 select a second, 64-bit prefix; the architecture is always given, since with
# wine64 installed a prefix made without it would be 64-bit.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# KV_DPI gives a prefix of its own whose screen has that many dots per inch (Windows keeps the
# resolution in the registry, read when a program starts).
dpi=${KV_DPI:-96}
default_prefix=$root/build/wine/prefix
[ "$dpi" = 96 ] || default_prefix=$root/build/wine/prefix-dpi$dpi
export WINEPREFIX=${KV_WINEPREFIX:-$default_prefix}
export HOME=$(dirname "$WINEPREFIX")/home
export WINEARCH=${KV_WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$HOME"

# The marker names the prefix's settings; a prefix made with older settings is made again.
ready="$WINEPREFIX/.kv-ready-2"
if [ ! -f "$ready" ]; then
  (
    flock 9
    if [ ! -f "$ready" ]; then
      rm -rf "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1
      # Without a window manager on Xvfb, Wine waits about 2 s for every closed window to be
      # withdrawn; unmanaged windows close at once.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      # A crashing program prints its backtrace and ends instead of waiting for a click on the
      # crash dialog, which nobody gives under Xvfb.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1
      wineserver -w
      touch "$ready"
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.prefix.lock"
fi

# KV_WINE_PERSIST=1 keeps the prefix's server running until `wineserver -k`: a test run that
# starts many programs in a row then never meets a server that is just ending (a program
# starting at that moment finds its connection reset). Only a newly started server takes it.
if [ -n "${KV_WINE_PERSIST:-}" ]; then wineserver -p </dev/null >/dev/null 2>&1 || true; fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$@"
fi
exec wine "$@"
