#!/bin/sh
# The installed program, started from its prefix as a launcher would, puts its window up: on a
# display of its own, with fresh XDG folders and a session bus address that leads nowhere. The
# default remote host is not reachable from tests, so the window shows its loader.
set -eu
. "$(dirname "$0")/harness.sh"

prefix=$work/prefix
install_build "$prefix"
program=$(desktop_key "$prefix/share/applications/com.norvane.quillmoor.desktop" Exec)
program=${program%% *}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started="$! $started"
tries=0
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    cat "$work/xvfb.log"
    echo "Xvfb did not start"
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

home=$work/home
mkdir -p "$home" && mkdir -m 700 "$work/runtime"
env -u WAYLAND_DISPLAY GDK_BACKEND=x11 HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$prefix/share:/usr/share" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
  "$prefix/bin/$program" >"$work/program.log" 2>&1 &
pid=$!
started="$pid $started"

# wait_for_window: prints the program's first visible window, once there is one (60 s at most).
wait_for_window() {
  tries=0
  while [ "$tries" -lt 300 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended before its window came up:"
      cat "$work/program.log"
      return 1
    fi
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.2
  done
  echo "no window after 60 s"
  return 1
}

if window=$(wait_for_window); then
  echo "ok   the installed program puts a window up"
  check "the window is Quillmoor's 1000x600 window" same "Quillmoor 1000x600" \
    "$(xdotool getwindowname "$window") $(xwininfo -id "$window" |
      awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
  check "the program is still running with its window up" kill -0 "$pid"
  echo "     window class: $(xprop -id "$window" WM_CLASS | sed 's/.*= //')"
else
  echo "FAIL the installed program puts a window up"
  printf '%s\n' "$window" | sed 's/^/     /'
  failures=$((failures + 1))
fi

kill "$pid"
wait "$pid" 2>/dev/null || true
finish
