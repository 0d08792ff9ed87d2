# shellcheck shell=bash
# Sourced by the benchmark scripts: a private X display, and the clean-up of everything they start.
# Sets DISPLAY; stop_display (run from the EXIT trap) stops what start_display started, by pid.

bench_xvfb_pid=""
bench_wm_pid=""

# start_display <work-dir>: Xvfb on a free display, which it picks and reports itself.
start_display() {
  local work=$1 display="" i
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  bench_xvfb_pid=$!
  for ((i = 0; i < 200; i++)); do
    # The number is written once the server accepts connections, ended by a newline.
    if [[ -s $work/display ]] && [[ $(tail -c1 "$work/display" | od -An -c) == *'\n'* ]]; then
      display=$(tr -d '[:space:]' <"$work/display")
      break
    fi
    kill -0 "$bench_xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -z $display ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

# start_window_manager <work-dir>: openbox on $DISPLAY, waited for until it has taken the screen.
start_window_manager() {
  local work=$1 i
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  bench_wm_pid=$!
  for ((i = 0; i < 200; i++)); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return 0; fi
    kill -0 "$bench_wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  return 1
}

# An environment with no session bus and no user data: GLib would otherwise try to start a bus.
isolate_environment() {
  local work=$1
  mkdir -p "$work/runtime" "$work/config"
  chmod 700 "$work/runtime"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
  export XDG_RUNTIME_DIR="$work/runtime"
  export XDG_CONFIG_HOME="$work/config"
  export XDG_DATA_HOME="$work/data"
  export XDG_CACHE_HOME="$work/cache"
  export NO_AT_BRIDGE=1
}

# stop_group <pid>: ends a process started with setsid, and whatever it left in its group.
stop_group() {
  local pid=$1 i
  kill -TERM -- "-$pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    pgrep -g "$pid" >/dev/null || break
    sleep 0.02
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# stop_pid <pid>: ends one process that this shell started (nothing for an empty pid).
stop_pid() {
  [[ -n $1 ]] || return 0
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

stop_display() {
  local pid
  for pid in "$bench_wm_pid" "$bench_xvfb_pid"; do stop_pid "$pid"; done
  bench_wm_pid=""
  bench_xvfb_pid=""
}
