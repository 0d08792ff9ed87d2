#!/usr/bin/env bash
# Interaction: typing, clicking and scrolling as the screen answers them, for each renderer
# choice the program can make on this machine, beside the floor (the same remote page in a bare
# web view with GTK's and WebKit's defaults), on a heavy page and a plain one, idle and under a
# fixed background load, all in one interleaved run. Prints a table of figures and one of ratios
# against the floor. See README.md, "Interaction".
#
# Usage: interaction.sh --build DIR [--rounds N] [--cpus LIST] [--load N] [--smoke]
#                       [--browser PATH|none] [--only NAME,...] [--results FILE]
#   --build    a build made like scripts/run's (see sample_server.sh)
#   --rounds   how many times every cell is measured (2)
#   --cpus     the processors the display, the programs and the background load share (the
#              first four, or all but one on a smaller machine); the probe runs on another one
#   --load     busy loops in the loaded half, spread over --cpus (one per processor of --cpus)
#   --smoke    a few keys, clicks and steps per cell, one round: shows the run works end to end
#   --browser  a browser whose app window is measured beside the others (Chromium's flags;
#              /usr/bin/chromium where it is installed), or none
#   --only     the programs to measure, by name (cairo-never, ..., floor, browser); all by default
#   --results  the raw records, one JSON line per cell (a temporary file by default)
set -euo pipefail

usage() {
  echo "usage: $0 --build DIR [--rounds N] [--cpus LIST] [--load N] [--smoke] [--browser PATH|none] [--only NAME,...] [--results FILE]" >&2
  exit 2
}

build=""
rounds=2
cpus=""
load=""
smoke=0
results=""
browser=/usr/bin/chromium
only=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --build) [[ $# -ge 2 ]] || usage; build=$2; shift 2 ;;
    --rounds) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage; rounds=$2; shift 2 ;;
    --cpus) [[ $# -ge 2 && $2 =~ ^[0-9,-]+$ ]] || usage; cpus=$2; shift 2 ;;
    --load) [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || usage; load=$2; shift 2 ;;
    --smoke) smoke=1; shift ;;
    --results) [[ $# -ge 2 ]] || usage; results=$2; shift 2 ;;
    --browser) [[ $# -ge 2 ]] || usage; browser=$2; shift 2 ;;
    --only) [[ $# -ge 2 ]] || usage; only=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n $build ]] || usage

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/display.sh
source "$here/display.sh"
# shellcheck source=bench/sample_server.sh
source "$here/sample_server.sh"
read_bench_build "$build"
quillmoor=$build/quillmoor
floor=$build/bench/bench_bare_window
probe=$build/bench/bench_interaction_probe
for program in "$quillmoor" "$floor" "$probe" "$bench_server"; do
  [[ -x $program ]] || { echo "$0: $program is not an executable (build it first)" >&2; exit 2; }
done

# The processors: the programs under test share --cpus with the display and the load, so that a
# load of N loops is the same load on any machine; the probe watches from outside them.
processors=$(nproc)
if [[ -z $cpus ]]; then
  if ((processors >= 5)); then
    cpus=0-3
  elif ((processors >= 2)); then
    cpus=0-$((processors - 2))
  else
    cpus=0
  fi
fi
mapfile -t cpu_list < <(python3 -c '
import sys
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    for c in range(int(a), int(b or a) + 1): print(c)' "$cpus")
[[ -n $load ]] || load=${#cpu_list[@]}
probe_cpu=""
for ((c = processors - 1; c >= 0; c--)); do
  [[ " ${cpu_list[*]} " == *" $c "* ]] || { probe_cpu=$c; break; }
done

probe_options=()
if ((smoke)); then
  rounds=1
  probe_options=(--keys 3 --clicks 2 --burst 5:30 --save 6:20 --scroll 8:25)
fi

# The renderer choices, each as the environment that makes it, and the floor.
choices=(
  "cairo-never:GSK_RENDERER=cairo SHELL_WEB_ACCELERATION=never"
  "cairo-always:GSK_RENDERER=cairo SHELL_WEB_ACCELERATION=always"
  "gl-never:GSK_RENDERER=gl SHELL_WEB_ACCELERATION=never"
  "gl-always:GSK_RENDERER=gl SHELL_WEB_ACCELERATION=always"
  "floor:"
)
[[ $browser == none || ! -x $browser ]] || choices+=("browser:")
if [[ -n $only ]]; then
  kept=()
  for choice in "${choices[@]}"; do
    [[ ",$only," == *",${choice%%:*},"* ]] && kept+=("$choice")
  done
  ((${#kept[@]})) || { echo "$0: --only $only names no program" >&2; exit 2; }
  choices=("${kept[@]}")
fi
pages=(admin plain)

work=$(mktemp -d)
[[ -n $results ]] || results=$work/results.jsonl
: >"$results"
load_pids=()
program_pid=""
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do stop_pid "$pid"; done
  load_pids=()
}
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  [[ -z $program_pid ]] || stop_group "$program_pid"
  stop_load
  exec 3>&- 2>/dev/null || true
  stop_sample_server
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

isolate_environment "$work"
# Every program starts from the same defaults; each choice sets only its own variables.
unset GSK_RENDERER SHELL_WEB_ACCELERATION GDK_DEBUG WEBKIT_DISABLE_COMPOSITING_MODE \
  WEBKIT_FORCE_COMPOSITING_MODE
start_sample_server "$work"
bench_spki=$(openssl x509 -in "$bench_cert" -noout -pubkey | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64)
start_display "$work"
taskset -apc "$cpus" "$bench_xvfb_pid" >/dev/null
start_window_manager "$work"

start_load() {
  local i
  for ((i = 0; i < load; i++)); do
    taskset -c "${cpu_list[i % ${#cpu_list[@]}]}" sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
}

# saves_since <line>: the page's "save" logs after that line of the events.
saves_since() {
  tail -n +"$(($1 + 1))" "$work/events" | sed -n 's/.* log interaction save \([0-9]*\)$/\1/p'
}

# cell <round> <load> <page> <choice>: one start, one probe run, one record.
cell() {
  local round=$1 loaded=$2 page=$3 name=${4%%:*} environment=${4#*:} run start line i
  local -a command saves
  run=$(mktemp -d "$work/run.XXXXXX")
  start=$(wc -l <"$work/events")
  echo "home /bench/$page" >&3
  wait_for_event "$work/events" "ok home /bench/$page"
  if [[ $name == floor ]]; then
    command=("$floor" --open "https://127.0.0.1:$bench_port/" --trust "$bench_cert")
  elif [[ $name == browser ]]; then
    # An app window of the browser's own defaults, trusting the loopback certificate by the hash
    # of its public key, in a fresh profile.
    command=("$browser" --no-sandbox --no-first-run --no-default-browser-check
      --disable-background-networking --disable-component-update --disable-sync
      --ignore-certificate-errors-spki-list="$bench_spki" --window-size=1000,600
      --app="https://127.0.0.1:$bench_port/" --user-data-dir="$run/browser")
  else
    command=("$quillmoor")
  fi
  # shellcheck disable=SC2086  # the environment is a list of words
  XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache setsid env $environment \
    taskset -c "$cpus" "${command[@]}" >/dev/null 2>"$run/stderr" &
  program_pid=$!
  local -a pin=()
  [[ -z $probe_cpu ]] || pin=(taskset -c "$probe_cpu")
  if ! line=$("${pin[@]}" "$probe" "${probe_options[@]}" 2>"$run/probe.err"); then
    echo "$0: $name on $page ($loaded): $(cat "$run/probe.err")" >&2
    tail -5 "$run/stderr" >&2
    stop_group "$program_pid"
    program_pid=""
    return 1
  fi
  # The last two clicks log what the field held as the click came, and what came after it.
  for ((i = 0; i < 100; i++)); do
    mapfile -t saves < <(saves_since "$start")
    (( ${#saves[@]} >= 2 )) && break
    sleep 0.05
  done
  stop_group "$program_pid"
  program_pid=""
  local n=${#saves[@]}
  printf '{"round":%d,"load":"%s","page":"%s","program":"%s","saved":%s,"after":%s,"probe":%s}\n' \
    "$round" "$loaded" "$page" "$name" "${saves[n - 2]:-null}" "${saves[n - 1]:-null}" "$line" \
    >>"$results"
  echo "round $round  $loaded  $page  $name  $((SECONDS - started)) s" >&2
  rm -rf "$run"
}

failures=0
started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  for loaded in idle busy; do
    [[ $loaded == idle ]] || start_load
    for page in "${pages[@]}"; do
      # Each round starts the programs in another order, so no one always comes first.
      for ((k = 0; k < ${#choices[@]}; k++)); do
        cell "$round" "$loaded" "$page" "${choices[(k + round - 1) % ${#choices[@]}]}" ||
          failures=$((failures + 1))
      done
    done
    stop_load
  done
done

echo "cpus $cpus, probe on ${probe_cpu:-the same}, load $load busy loops, $rounds round(s)," \
  "$((SECONDS - started)) s"
python3 "$here/interaction_table.py" "$results"
if ((failures)); then
  echo "$0: $failures cell(s) failed (see above)" >&2
  exit 1
fi
