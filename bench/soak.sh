#!/bin/sh
# Resident memory under page calls: the program under Xvfb against the sample server, a storm of
# 10,000 pipelined calls three times, then 100,000 sequential calls, sampled every 10,000. Runs
# the disabled benchmark of the end-to-end binary; build it first (e2e_tests in <build>).
#   sh bench/soak.sh [build folder, default build]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
exec "$build/tests/e2e/e2e_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='SoakBench.DISABLED_ResidentMemoryUnderCalls'
