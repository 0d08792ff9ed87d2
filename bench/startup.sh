#!/usr/bin/env bash
# Start-up time: from starting the program to its window being shown (mapped and viewable), for
# Quillmoor and for a bare GTK window with a web view, run alternately on one private display
# with a window manager. Prints each one's median and the ratio.
#
# Usage: startup.sh <path to quillmoor> [--runs N] [--bench-dir DIR]
#   DIR holds bench_window_timer and bench_bare_window; by default the bench/ folder beside the
#   quillmoor binary, as the build lays them out.
set -euo pipefail

usage() {
  echo "usage: $0 <path to quillmoor> [--runs N] [--bench-dir DIR]" >&2
  exit 2
}
[[ $# -ge 1 ]] || usage
quillmoor=$1
shift
runs=5
bench_dir=$(dirname "$quillmoor")/bench
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage; runs=$2; shift 2 ;;
    --bench-dir) [[ $# -ge 2 ]] || usage; bench_dir=$2; shift 2 ;;
    *) usage ;;
  esac
done
timer=$bench_dir/bench_window_timer
bare=$bench_dir/bench_bare_window
for program in "$quillmoor" "$timer" "$bare"; do
  [[ -x $program ]] || { echo "$0: $program is not an executable" >&2; exit 2; }
done

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/display.sh
source "$here/display.sh"

work=$(mktemp -d)
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

isolate_environment "$work"
start_display "$work"
start_window_manager "$work"

# measure <window name> <program>: one start with fresh user data and cache; prints the ms.
measure() {
  local name=$1 program=$2 run ms
  run=$(mktemp -d "$work/run.XXXXXX")
  if ! ms=$(XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache \
      "$timer" --timeout 60 "$name" "$program" 2>"$run/stderr"); then
    echo "$0: $program did not show its window \"$name\":" >&2
    cat "$run/stderr" >&2
    return 1
  fi
  rm -rf "$run"
  echo "$ms"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One start of each first, not counted: it fills the page cache and the font caches.
measure Quillmoor "$quillmoor" >/dev/null
measure Baseline "$bare" >/dev/null

shell_ms=()
bare_ms=()
for ((i = 1; i <= runs; i++)); do
  shell_ms+=("$(measure Quillmoor "$quillmoor")")
  bare_ms+=("$(measure Baseline "$bare")")
done

shell_median=$(median "${shell_ms[@]}")
bare_median=$(median "${bare_ms[@]}")
echo "quillmoor median ${shell_median} ms (runs: ${shell_ms[*]})"
echo "baseline  median ${bare_median} ms (runs: ${bare_ms[*]})"
awk -v a="$shell_median" -v b="$bare_median" 'BEGIN { printf "ratio %.2f\n", a / b }'
