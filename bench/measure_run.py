"""One measured start of a program against the sample remote application.

  measure_run.py --events FILE [--timeout S] [--settle S] [--idle S] [--processes FILE] -- CMD...

FILE is the sample server's event log, stamped by stamp_lines.py. Starts CMD in a session of its
own, then takes:
  load   ms from the start to the server's "log load /" event (the framed page's load event)
  pss    PSS, KiB, of CMD and all its descendants, --settle s (3) after the load
  uss    USS, KiB, of the same processes at the same time
  cpu    CPU time (user + system) of the tree in the --idle s (10) after the load, % of one core
  procs  how many processes the tree had when its memory was read
  others how many processes outside the tree mapped WebKitGTK's library at that time
  phases the start-up's phases, ms from the start, from the navigation records that the sample
         page posts after its load ("log timing"): its own and, when it is framed by a page of
         its origin, that page's; and the server's arrival of the request for /
and prints them on one line: "<load> <pss> <uss> <cpu> <procs> <others> phases=<name>:<ms>,...",
a phase that did not happen (no framing page, a connection already open) left out. With
--processes, the command lines of those processes go to FILE. Then it ends CMD's group and every process of its tree,
also when it fails or is sent SIGTERM or SIGINT. Exit status 1 on a failure, with the reason
on standard error.
"""

import argparse
import json
import os
import signal
import subprocess
import sys
import time

import process_tree

POLL_S = 0.01
# Other programs of the machine that share its pages lower the tree's PSS and USS.
WEBKIT_LIBRARY = "libwebkitgtk-6.0.so"


class Interrupted(Exception):
    pass


def on_signal(signum, frame):
    raise Interrupted(signal.Signals(signum).name)


def new_events(path, offset):
    """Complete lines written to the event log after byte offset: (lines, new offset)."""
    with open(path, "rb") as f:
        f.seek(offset)
        data = f.read()
    end = data.rfind(b"\n") + 1
    return data[:end].decode(errors="replace").splitlines(), offset + end


def is_load_of_main_page(text):
    words = text.split()
    return words[:3] == ["log", "load", "/"]


def wait_for_load(child, events, offset, deadline):
    """The stamp of the main page's load event, in monotonic ns, and the stamp of the server's
    first request for /."""
    request = None
    while True:
        lines, offset = new_events(events, offset)
        for line in lines:
            stamp, _, text = line.partition(" ")
            if request is None and text.startswith("request GET / "):
                request = int(stamp)
            if is_load_of_main_page(text):
                return int(stamp), request
        if child.poll() is not None:
            raise RuntimeError(f"the program ended (status {child.returncode}) before the load")
        if time.monotonic() > deadline:
            raise RuntimeError("no load event before the time-out")
        time.sleep(POLL_S)


def wait_for_timing(events, offset, deadline):
    """The navigation records that the page posts after its load, or None. Read from the start's
    offset: the page posts them only after its load, so no earlier run's are after it."""
    while time.monotonic() < deadline:
        lines, offset = new_events(events, offset)
        for line in lines:
            _, _, text = line.partition(" ")
            if text.startswith("log timing "):
                try:
                    return json.loads(text[len("log timing "):])
                except ValueError:
                    return None
        time.sleep(POLL_S)
    return None


# (name, record, field): each phase's moment, from the framing page's record ("parent") or the
# page's own ("frame"). A field of 0 did not happen; the rest count from the record's timeOrigin.
# A page shown from its bytes (both framing pages) has no navigation entry, only its timeOrigin.
PHASES = [
    ("host", "parent", "startTime"),
    ("frame", "frame", "startTime"),
    ("dns", "frame", "domainLookupStart"),
    ("connect", "frame", "connectStart"),
    ("tls", "frame", "secureConnectionStart"),
    ("connected", "frame", "connectEnd"),
    ("request", "frame", "requestStart"),
    ("first_byte", "frame", "responseStart"),
    ("body_end", "frame", "responseEnd"),
    ("interactive", "frame", "domInteractive"),
    ("load_event", "frame", "loadEventStart"),
]


def phases(timing, start_wall_ns, start_ns, request_ns):
    """name:ms pairs, ms from the start, joined by commas."""
    out = []
    for name, which, field in PHASES:
        if name == "request" and request_ns is not None:
            out.append(f"server:{(request_ns - start_ns) / 1e6:.0f}")
        record = (timing or {}).get(which)
        if not record or "timeOrigin" not in record:
            continue
        value = record.get(field) or 0
        if not value and field != "startTime":
            continue
        at = record["timeOrigin"] + value - start_wall_ns / 1e6
        out.append(f"{name}:{at:.0f}")
    return ",".join(out)


def sleep_until(monotonic_ns):
    delay = (monotonic_ns - time.monotonic_ns()) / 1e9
    if delay > 0:
        time.sleep(delay)


def stop(child):
    """Ends the program's group and the rest of its tree (a child may leave the group), TERM
    first so that the program can write its caches, KILL after 3 s."""
    others = set(process_tree.tree(child.pid)) | set(process_tree.group(child.pid))
    others.discard(child.pid)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(child.pid, sig)
        except ProcessLookupError:
            pass
        for pid in others:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            others = {pid for pid in others if is_running(pid)}
            if child.poll() is not None and not others:
                return
            time.sleep(0.02)
    child.wait()


def is_running(pid):
    """Alive and not a zombie (which its parent or init reaps)."""
    try:
        return process_tree.stat_fields(pid)[0] != b"Z"
    except (OSError, ValueError):
        return False


def measure(args):
    with open(args.events, "rb") as f:
        offset = f.seek(0, os.SEEK_END)
    start = time.monotonic_ns()
    start_wall = time.time_ns()
    child = subprocess.Popen(
        args.command, start_new_session=True, stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=args.stderr)
    try:
        loaded, request = wait_for_load(child, args.events, offset,
                                        time.monotonic() + args.timeout)
        cpu_from = process_tree.cpu_ticks(process_tree.tree(child.pid))
        cpu_from_ns = time.monotonic_ns()
        timing = wait_for_timing(args.events, offset,
                                 time.monotonic() + min(args.settle, 2))
        sleep_until(loaded + int(args.settle * 1e9))
        pids = process_tree.tree(child.pid)
        pss, uss = process_tree.memory_kib(pids)
        others = process_tree.others_mapping(WEBKIT_LIBRARY, set(pids))
        if args.processes:
            with open(args.processes, "w") as f:
                for pid in pids:
                    f.write(f"{pid} {process_tree.command_line(pid)}\n")
        sleep_until(cpu_from_ns + int(args.idle * 1e9))
        cpu_to = process_tree.cpu_ticks(process_tree.tree(child.pid))
        cpu_to_ns = time.monotonic_ns()
        if child.poll() is not None:
            raise RuntimeError(f"the program ended (status {child.returncode}) while measured")
        cpu = (cpu_to - cpu_from) / process_tree.CLOCK_TICKS / ((cpu_to_ns - cpu_from_ns) / 1e9)
        return (f"{(loaded - start) / 1e6:.0f} {pss} {uss} {100 * cpu:.1f} {len(pids)} {others}"
                f" phases={phases(timing, start_wall, start, request)}")
    finally:
        stop(child)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--settle", type=float, default=3)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--processes")
    parser.add_argument("--stderr", type=argparse.FileType("wb"), default=subprocess.DEVNULL)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    try:
        print(measure(args), flush=True)
    except (RuntimeError, Interrupted) as e:
        print(f"measure_run: {e}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
