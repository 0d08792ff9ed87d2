#!/bin/sh
# Runs a test program with a folder of X sockets of its own (a private /tmp/.X11-unix), so that
# tests that start displays can run side by side: a display that ends unlinks its socket file,
# which may by then be that of another test's display, given the same number a moment later, and
# a web process reaches its display through that file alone. Used only where the configure step
# found that this works (as root).
mkdir -p /tmp/.X11-unix
exec unshare --mount sh -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$0" "$@"' "$@"
