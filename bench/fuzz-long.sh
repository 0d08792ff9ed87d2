#!/bin/sh
# Each fuzz target for ten minutes (or the seconds given), one after another, for the figures of
# executions per target; not for a machine where others are building.
#   sh bench/fuzz-long.sh [seconds per target, default 600]
set -eu
exec "$(dirname "$0")/../scripts/fuzz" "${1:-600}"
