#!/usr/bin/env bash
# Runs bench_command_round_trip on a private Xvfb display.
# Usage: run-command-round-trip.sh <path to bench_command_round_trip> [its options...]
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 <path to bench_command_round_trip> [--calls N] [--warmup N] [--depth K] [--rounds R] [--timeout S]" >&2
  exit 2
fi
bench=$1
shift

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/display.sh
source "$here/display.sh"

work=$(mktemp -d)
bench_pid=""
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  if [[ -n $bench_pid ]]; then stop_group "$bench_pid"; fi
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

isolate_environment "$work"
start_display "$work"

# Its own process group, so the web processes it starts go with it.
setsid "$bench" "$@" &
bench_pid=$!
status=0
wait "$bench_pid" || status=$?
stop_group "$bench_pid"
bench_pid=""
exit "$status"
