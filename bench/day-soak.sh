#!/usr/bin/env bash
# A day in a minute: the sample application's busy page (soak_page.h: a large table replaced
# every second, megabytes allocated and dropped, frame messages, a sign-in popup opened and
# closed every 10 s) in each program for 30 minutes, side by side, each on a display of its own
# with fresh folders, and the PSS of each process tree once a minute.
#
# Usage: day-soak.sh --build DIR [--minutes N] [--variant NAME:[VAR=VALUE,...][:PROGRAM]]...
#   DIR        a build made as compare.sh needs it; its quillmoor is the first program
#   --variant  one more program, as compare.sh takes it (another build, say)
set -euo pipefail

usage() {
  echo "usage: $0 --build DIR [--minutes N] [--variant NAME:[VAR=VALUE,...][:PROGRAM]]..." >&2
  exit 2
}

build=""
minutes=30
variants=()
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || usage
  case $1 in
    --build) build=$2 ;;
    --minutes) [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; minutes=$2 ;;
    --variant) [[ $2 =~ ^[a-z0-9-]+: ]] || usage; variants+=("$2") ;;
    *) usage ;;
  esac
  shift 2
done
[[ -n $build ]] || usage

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/display.sh
source "$here/display.sh"
# shellcheck source=bench/sample_server.sh
source "$here/sample_server.sh"
read_bench_build "$build"

programs=("quillmoor||$build/quillmoor")
for spec in "${variants[@]}"; do
  IFS=: read -r name environment program <<<"$spec"
  programs+=("$name|$environment|${program:-$build/quillmoor}")
done

work=$(mktemp -d)
soak_pid=""
displays=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  stop_pid "$soak_pid"
  for pid in "${displays[@]}"; do stop_pid "$pid"; done
  stop_sample_server
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
isolate_environment "$work"

start_sample_server "$work" || exit 1
echo "home /soak" >&3
wait_for_event "$work/events" ' ok home ' || { echo "$0: the sample server did not take its home page" >&2; exit 1; }

args=()
for spec in "${programs[@]}"; do
  IFS='|' read -r name environment command <<<"$spec"
  folders=$work/$name
  mkdir -p "$folders"/{data,cache,config,runtime,display}
  chmod 700 "$folders/runtime"
  start_display "$folders/display"
  start_window_manager "$folders/display"
  displays+=("$bench_wm_pid" "$bench_xvfb_pid")
  bench_wm_pid=""
  bench_xvfb_pid=""
  env="DISPLAY=$DISPLAY,XDG_DATA_HOME=$folders/data,XDG_CACHE_HOME=$folders/cache"
  env+=",XDG_CONFIG_HOME=$folders/config,XDG_RUNTIME_DIR=$folders/runtime"
  [[ -n $environment ]] && env+=",$environment"
  args+=(--program "$name $env $command")
done

echo "day soak: ${#programs[@]} programs side by side for $minutes minutes" >&2
python3 "$here/day_soak.py" --events "$work/events" --minutes "$minutes" --stderr-dir "$work" \
  "${args[@]}" &
soak_pid=$!
status=0
wait "$soak_pid" || status=$?
soak_pid=""
exit "$status"
