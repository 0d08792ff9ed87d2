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
[[ -f $build/CMakeCache.txt ]] || usage

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/display.sh
source "$here/display.sh"
setting() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
remote=$(setting QUILLMOOR_REMOTE_HOST)
cert=$(setting QUILLMOOR_TRUSTED_CERT)
port=${remote#127.0.0.1:}
[[ $port =~ ^[0-9]+$ && -n $cert ]] || { echo "$0: $build does not frame 127.0.0.1" >&2; exit 2; }
server=$build/tests/sample-app/sample_app

programs=("quillmoor||$build/quillmoor")
for spec in "${variants[@]}"; do
  IFS=: read -r name environment program <<<"$spec"
  programs+=("$name|$environment|${program:-$build/quillmoor}")
done

work=$(mktemp -d)
server_pid=""
stamp_pid=""
soak_pid=""
displays=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  if [[ -n $soak_pid ]]; then
    kill -TERM "$soak_pid" 2>/dev/null || true
    wait "$soak_pid" 2>/dev/null || true
  fi
  for pid in "${displays[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [[ -n $server_pid ]] && stop_group "$server_pid"
  if [[ -n $stamp_pid ]]; then
    kill -TERM "$stamp_pid" 2>/dev/null || true
    wait "$stamp_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
isolate_environment "$work"

mkfifo "$work/server.in" "$work/server.out"
setsid "$server" --cert "$cert" --key "$(dirname "$cert")/key.pem" --port "$port" \
  <"$work/server.in" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
python3 "$here/stamp_lines.py" <"$work/server.out" >"$work/events" &
stamp_pid=$!
exec 3>"$work/server.in"
echo "home /soak" >&3
for _ in $(seq 200); do
  grep -q ' ok home ' "$work/events" 2>/dev/null && break
  sleep 0.05
done
grep -q ' ok home ' "$work/events" || { echo "$0: the sample server did not start" >&2; exit 1; }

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
