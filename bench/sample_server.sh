# shellcheck shell=bash
# Sourced by the benchmark scripts that measure against the sample server: the build's settings,
# the server with its events stamped as they are written, and its clean-up. Needs display.sh.

# read_bench_build <build>: sets bench_port, bench_cert, bench_key and bench_server from a build
# made like scripts/run makes its demo build; exits with status 2 when it is not one.
read_bench_build() {
  local build=$1 remote
  [[ -f $build/CMakeCache.txt ]] || { echo "$0: $build is not a build folder" >&2; exit 2; }
  remote=$(sed -n 's/^QUILLMOOR_REMOTE_HOST:[A-Z]*=//p' "$build/CMakeCache.txt")
  bench_cert=$(sed -n 's/^QUILLMOOR_TRUSTED_CERT:[A-Z]*=//p' "$build/CMakeCache.txt")
  bench_port=${remote#127.0.0.1:}
  if [[ ! $bench_port =~ ^[0-9]+$ || -z $bench_cert ]]; then
    echo "$0: $build must frame 127.0.0.1:<port> and trust a certificate (see scripts/run)" >&2
    exit 2
  fi
  bench_key=$(dirname "$bench_cert")/key.pem
  bench_server=$build/tests/sample-app/sample_app
}

sample_server_pid=""
sample_stamp_pid=""

# start_sample_server <work-dir> [server option]...: the server on bench_port, its events in
# <work-dir>/events, each stamped when it was written (stamp_lines.py), so that a late look at
# them costs no precision. It reads commands on fd 3 and ends at its end, so fd 3 stays open.
# Returns 1, with the server's errors, when it does not get ready.
start_sample_server() {
  local work=$1 here
  shift
  here=$(dirname "${BASH_SOURCE[0]}")
  mkfifo "$work/server.in" "$work/server.out"
  setsid "$bench_server" --cert "$bench_cert" --key "$bench_key" --port "$bench_port" "$@" \
    <"$work/server.in" >"$work/server.out" 2>"$work/server.err" &
  sample_server_pid=$!
  python3 "$here/stamp_lines.py" <"$work/server.out" >"$work/events" &
  sample_stamp_pid=$!
  exec 3>"$work/server.in"
  if ! wait_for_event "$work/events" ' ready ' "$sample_server_pid"; then
    echo "$0: the sample server did not start:" >&2
    cat "$work/server.err" >&2
    return 1
  fi
}

# wait_for_event <events> <text> [pid]: until a line holds text (10 s at most, or until pid ends).
wait_for_event() {
  local events=$1 text=$2 pid=${3:-} i
  for ((i = 0; i < 200; i++)); do
    grep -q -- "$text" "$events" 2>/dev/null && return 0
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q -- "$text" "$events" 2>/dev/null
}

stop_sample_server() {
  [[ -n $sample_server_pid ]] && stop_group "$sample_server_pid"
  stop_pid "$sample_stamp_pid"
  sample_server_pid=""
  sample_stamp_pid=""
}
