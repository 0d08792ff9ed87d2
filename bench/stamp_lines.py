"""Copies standard input to standard output line by line, each line prefixed with the
CLOCK_MONOTONIC time in nanoseconds at which it was read.

The sample server's events pass through here, so the time an event reached the server is taken
when it is written, however late the benchmark looks at it.
"""

import sys
import time

for line in sys.stdin.buffer:
    sys.stdout.buffer.write(b"%d %s" % (time.monotonic_ns(), line))
    sys.stdout.buffer.flush()
