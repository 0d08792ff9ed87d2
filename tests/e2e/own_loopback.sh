#!/bin/sh
# Runs a test program on a loopback of its own (a network namespace with only `lo`, brought up),
# so that tests which serve the remote application on the port the test build frames can run side
# by side. Used only where the configure step found that `unshare --net` works (as root).
exec unshare --net sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
