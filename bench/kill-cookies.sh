#!/bin/sh
# The kill-and-restart round of the end-to-end tests, 20 times (or as many as given): prints how
# many rounds kept every cookie set before the kill. Build e2e_tests in <build> first.
#   sh bench/kill-cookies.sh [rounds, default 20] [build folder, default build]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
QUILLMOOR_E2E_KILL_ROUNDS=${1:-20} exec "${2:-$root/build}/tests/e2e/e2e_tests" \
  --gtest_filter='KillTest.CookiesSetBeforeAKillSurviveARestart'
