#!/usr/bin/env bash
# Quillmoor against the bare web view program (framing the page, and the floor: the page alone in
# a web view) and, where installed, Chromium --app, all showing the sample remote application on
# loopback: time from the start to the remote application's load event, the start's phases, PSS
# and USS of the whole process tree 3 s after it, and CPU in the 10 s after it.
# Runs interleave round by round, at two cache states: fresh (new empty XDG folders every run)
# and warm (a kept set of folders per program, filled by one unmeasured run). Prints medians,
# min-max and the ratios of Quillmoor to the others.
#
# Usage: compare.sh --build DIR [--runs N] [--chromium PATH|none] [--skip bare|floor]...
#                   [--variant SPEC]... [--static DIR] [--results FILE] [--processes DIR]
#   DIR        a build made like scripts/run makes its demo build: QUILLMOOR_REMOTE_HOST
#              127.0.0.1:<port>, QUILLMOOR_TRUSTED_CERT set, targets quillmoor, sample_app and
#              bench_bare_window built. Nothing is built here.
#   --skip     leave out the bare program that frames the page, or the floor
#   --variant  NAME:[VAR=VALUE[,VAR=VALUE...]][:PROGRAM]: one more program, measured with the
#              others, e.g. cairo:GSK_RENDERER=cairo, a build of an edited host page
#              (hidden::other-build/quillmoor), or any command with its arguments (the rest of
#              SPEC, colons and all). PROGRAM defaults to DIR/quillmoor.
#   --static   serve DIR as the application instead of the sample pages (see swagger-ui.sh): its
#              page must post "load /" to /__control/log once it is drawn
#   --results  also keep the per-run lines (program cache load pss uss cpu procs others) in FILE
#   --processes  keep each program's process list (command lines) of its last run in DIR
set -euo pipefail

usage() {
  echo "usage: $0 --build DIR [--runs N] [--chromium PATH|none] [--skip bare|floor]... [--variant NAME:[VAR=VALUE,...][:PROGRAM]]... [--static DIR] [--results FILE] [--processes DIR]" >&2
  exit 2
}

build=""
runs=5
chromium=/usr/bin/chromium
variants=()
skip=" "
results_copy=""
processes_dir=""
static_args=()
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || usage
  case $1 in
    --build) build=$2 ;;
    --runs) [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; runs=$2 ;;
    --chromium) chromium=$2 ;;
    --skip) [[ $2 == bare || $2 == floor ]] || usage; skip+="$2 " ;;
    --variant) [[ $2 =~ ^[a-z0-9-]+: ]] || usage; variants+=("$2") ;;
    --static) [[ -d $2 ]] || usage; static_args=(--static "$(cd "$2" && pwd)") ;;
    --results) results_copy=$2 ;;
    --processes) processes_dir=$2 ;;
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
cert=$bench_cert
server=$bench_server
url="https://127.0.0.1:$bench_port"
for file in "$build/quillmoor" "$build/bench/bench_bare_window" "$server"; do
  [[ -x $file ]] || { echo "$0: $file is not built" >&2; exit 2; }
done

# name|environment (comma-separated)|command: the programs, in the order of the first round.
programs=("quillmoor||$build/quillmoor")
[[ $skip == *" bare "* ]] ||
  programs+=("bare||$build/bench/bench_bare_window --frame $url --trust $cert")
# The floor draws as Quillmoor does on a machine without a GPU device (where that is so here).
if [[ $skip != *" floor "* ]]; then
  floor_env=""
  [[ -d /dev/dri || -e /dev/nvidiactl ]] ||
    floor_env="GSK_RENDERER=gl,WEBKIT_DISABLE_COMPOSITING_MODE=1"
  programs+=("floor|$floor_env|$build/bench/bench_bare_window --open $url/ --trust $cert")
fi
if [[ $chromium != none && -x $chromium ]]; then
  # Chromium trusts the loopback certificate by the hash of its public key.
  spki=$(openssl x509 -in "$cert" -noout -pubkey | openssl pkey -pubin -outform der |
    openssl dgst -sha256 -binary | base64)
  # The profile folder is set per run (see run_once); --user-data-dir= is completed there.
  programs+=("chromium||$chromium --no-sandbox --no-first-run --disable-background-networking --disable-component-update --disable-sync --disable-quic --ignore-certificate-errors-spki-list=$spki --app=$url/ --user-data-dir=")
fi
for spec in "${variants[@]}"; do
  IFS=: read -r name environment program <<<"$spec"
  programs+=("$name|$environment|${program:-$build/quillmoor}")
done

work=$(mktemp -d)
run_pid=""
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  # measure_run.py ends the program that it started before it exits itself.
  stop_pid "$run_pid"
  stop_display
  stop_sample_server
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

isolate_environment "$work"
start_sample_server "$work" "${static_args[@]}" || exit 1

results=$work/results
: >"$results"
failures=0

# run_once <program spec> <fresh|warm> <record|prime>: one start on a display of its own.
run_once() {
  local name environment command state=$2 mode=$3 folders line status=0
  IFS='|' read -r name environment command <<<"$1"
  if [[ $state == fresh ]]; then
    folders=$(mktemp -d "$work/fresh.XXXXXX")
  else
    folders=$work/warm/$name
  fi
  mkdir -p "$folders"/{data,cache,config,runtime} "$folders/display"
  chmod 700 "$folders/runtime"
  # shellcheck disable=SC2206  # the command is split into words on purpose
  local argv=($command)
  [[ ${argv[-1]} == --user-data-dir= ]] && argv[-1]="--user-data-dir=$folders/config/chromium"
  local env_args=()
  [[ -n $environment ]] && IFS=, read -r -a env_args <<<"$environment"

  # On a busy machine the display now and then fails to come up; that is no reason to lose the
  # whole benchmark.
  local tries=0
  until start_display "$folders/display" && start_window_manager "$folders/display"; do
    stop_display
    if ((++tries == 3)); then
      failures=$((failures + 1))
      echo "$name $state: failed: no display" >&2
      [[ $state == fresh ]] && rm -rf "$folders"
      return 0
    fi
  done
  env XDG_DATA_HOME="$folders/data" XDG_CACHE_HOME="$folders/cache" \
    XDG_CONFIG_HOME="$folders/config" XDG_RUNTIME_DIR="$folders/runtime" "${env_args[@]}" \
    python3 "$here/measure_run.py" --events "$work/events" \
    --processes "$work/processes.$name" --stderr "$work/stderr.$name" -- "${argv[@]}" \
    >"$work/line" 2>"$work/error" &
  run_pid=$!
  wait "$run_pid" || status=$?
  run_pid=""
  stop_display
  [[ $state == fresh ]] && rm -rf "$folders"
  if ((status != 0)); then
    failures=$((failures + 1))
    echo "$name $state: failed: $(cat "$work/error")" >&2
    return 0
  fi
  line=$(cat "$work/line")
  echo "$name $state ${mode}: $line" >&2
  [[ $mode == record ]] && echo "$name $state $line" >>"$results"
  return 0
}

for spec in "${programs[@]}"; do run_once "$spec" warm prime; done
count=${#programs[@]}
for ((round = 0; round < runs; round++)); do
  # Each round starts with the next program, so that none always runs right after the same one.
  for ((i = 0; i < count; i++)); do
    spec=${programs[$(((round + i) % count))]}
    run_once "$spec" fresh record
    run_once "$spec" warm record
  done
done

[[ -n $results_copy ]] && cp "$results" "$results_copy"
if [[ -n $processes_dir ]]; then
  mkdir -p "$processes_dir"
  cp "$work"/processes.* "$processes_dir"/ 2>/dev/null || true
fi
echo "load: ms from the start to the remote application's load event at the server;" \
  "PSS, USS: MiB of the process tree 3 s later; CPU: % of one core in the 10 s after the load." \
  "Median (min-max) of $runs runs; $failures failed." \
  "procs: processes in the tree; others: processes outside it that mapped WebKitGTK (min-max)." \
  "Phases: host: the framing page's start; frame ... load_event: the" \
  "framed page's navigation record; server: its request's arrival at the server."
python3 "$here/compare_table.py" "$results"
