#!/usr/bin/env bash
# Time from starting Quillmoor to the remote application's load event in its frame, median of N
# starts, against the sample remote application on loopback. Uses the demo build that
# scripts/run makes (a Quillmoor that frames 127.0.0.1:<port> and trusts the demo certificate).
#
# Usage: remote-load.sh [--build DIR] [--port N] [--runs N]
set -euo pipefail

build=build-demo
port=47444
runs=5
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--port N] [--runs N]" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/display.sh
source "$here/display.sh"

work=$(mktemp -d)
server_pid=""
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  [[ -n $server_pid ]] && stop_group "$server_pid"
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work"
start_window_manager "$work"
isolate_environment "$work"

mkfifo "$work/server.in"
setsid "$build/tests/sample-app/sample_app" --cert "$build/certs/cert.pem" \
  --key "$build/certs/key.pem" --port "$port" <"$work/server.in" >"$work/server.out" &
server_pid=$!
exec 3>"$work/server.in"
for _ in $(seq 100); do grep -q '^ready' "$work/server.out" 2>/dev/null && break; sleep 0.05; done

times=()
for ((run = 0; run <= runs; run++)); do
  rm -rf "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  before=$(grep -c '^log load /' "$work/server.out" || true)
  start=$(date +%s%N)
  setsid "$build/quillmoor" 2>/dev/null &
  app=$!
  until [[ $(grep -c '^log load /' "$work/server.out" || true) -gt $before ]]; do sleep 0.005; done
  end=$(date +%s%N)
  stop_group "$app"
  # The first start warms the caches and is not counted.
  ((run > 0)) && times+=($(((end - start) / 1000000)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "remote load, ms: $(echo "$sorted" | tr '\n' ' ')"
echo "median: $(echo "$sorted" | sed -n "$(((runs + 1) / 2))p") ms"
