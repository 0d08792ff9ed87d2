#!/bin/sh
# The application's own page calls alone and while a frame of another origin inside it floods the
# window: the round trip's ratio. Runs the disabled benchmark of the end-to-end binary; build it
# first (e2e_tests in <build>).
#   sh bench/page-call-flood.sh [build folder, default build]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
exec "$build/tests/e2e/e2e_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='PageApiOwnerTest.DISABLED_OwnCallsUnderAForeignFlood'
