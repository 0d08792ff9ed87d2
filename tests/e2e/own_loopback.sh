#!/bin/sh
# Runs a test program on a loopback of its own (a network namespace with only `lo`, brought up),
# so that tests which serve the remote application on the port the test build frames can run side
# by side, and with a folder of X sockets of its own: a display that ends unlinks its socket, which
# a display of another test, given the same number a moment later, would otherwise lose (its web
# process, which has no network namespace to share, reaches the display through that file alone).
# Used only where the configure step found that this works (as root).
mkdir -p /tmp/.X11-unix
exec unshare --net --mount sh -c \
  'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && ip link set lo up && exec "$0" "$@"' "$@"
