"""The long-running memory soak of day-soak.sh: starts each program on a display of its own,
waits until every one has loaded the busy page, then for --minutes clicks into each main window
every --click seconds (each click opens the sign-in popup, which the page closes again) and reads
each process tree's PSS and USS once a minute.

  day_soak.py --events FILE [--minutes N] [--click S] [--stderr-dir DIR]
              --program "NAME VAR=VALUE[,VAR=VALUE...] CMD..." [--program ...]

Each program's environment adds its variables (DISPLAY among them) to this one's.

Prints one line per minute and program ("minute <m> <name> pss=<KiB> uss=<KiB> procs=<n>"), then
per program the series of PSS in MiB and the ratio of the last minute's PSS to the first's.
Ends every program's group and tree on the way out.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

import measure_run
import process_tree


def main_window(display, pid):
    """The id of the program's 1000 x 600 window on its display, or None."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True).stdout.split()
    for window in found:
        shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                               capture_output=True, text=True).stdout
        if "WIDTH=1000" in shape and "HEIGHT=600" in shape:
            return window
    return None


def click(display, window):
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["xdotool", "mousemove", "--window", window, "500", "300", "click", "1"],
                   env=env, capture_output=True)


def count_events(path, prefix):
    with open(path, "rb") as f:
        return sum(1 for line in f if line.partition(b" ")[2].startswith(prefix))


def parse(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--minutes", type=int, default=30)
    parser.add_argument("--click", type=float, default=10)
    parser.add_argument("--stderr-dir")
    parser.add_argument("--program", action="append", required=True)
    args = parser.parse_args(argv)
    programs = []
    for spec in args.program:
        words = spec.split()
        if len(words) < 3 or "DISPLAY=" not in words[1]:
            parser.error(f"not NAME VAR=VALUE,... CMD...: {spec}")
        env = dict(pair.split("=", 1) for pair in words[1].split(","))
        programs.append((words[0], env, words[2:]))
    return args, programs


def main():
    args, programs = parse(sys.argv[1:])
    loads_before = count_events(args.events, b"log load /")
    children = []
    try:
        for name, env, command in programs:
            stderr = (open(os.path.join(args.stderr_dir, name + ".stderr"), "wb")
                      if args.stderr_dir else subprocess.DEVNULL)
            children.append(subprocess.Popen(command, start_new_session=True,
                                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                             stderr=stderr, env={**os.environ, **env}))
        deadline = time.monotonic() + 120
        while count_events(args.events, b"log load /") < loads_before + len(programs):
            if time.monotonic() > deadline:
                raise RuntimeError("not every program loaded the page")
            time.sleep(0.2)
        windows = []
        for (name, env, _), child in zip(programs, children):
            window = None
            while window is None and time.monotonic() < deadline:
                window = main_window(env["DISPLAY"], child.pid)
                time.sleep(0.2)
            windows.append(window)  # None: a program whose window cannot be told (no clicks)
        series = {name: [] for name, _, _ in programs}
        start = time.monotonic()
        popups_before = count_events(args.events, b"log soak popup")
        for minute in range(1, args.minutes + 1):
            while time.monotonic() < start + minute * 60:
                for (_, env, _), window in zip(programs, windows):
                    if window:
                        click(env["DISPLAY"], window)
                time.sleep(min(args.click, max(0, start + minute * 60 - time.monotonic())))
            for (name, _, _), child in zip(programs, children):
                if child.poll() is not None:
                    raise RuntimeError(f"{name} ended (status {child.returncode})")
                pids = process_tree.tree(child.pid)
                pss, uss = process_tree.memory_kib(pids)
                series[name].append(pss)
                print(f"minute {minute} {name} pss={pss} uss={uss} procs={len(pids)}", flush=True)
        popups = count_events(args.events, b"log soak popup") - popups_before
        print(f"popups opened and closed: {popups}")
        for name, values in series.items():
            mib = " ".join(f"{v / 1024:.0f}" for v in values)
            print(f"{name}: PSS MiB per minute: {mib}")
            print(f"{name}: PSS at minute {len(values)} / minute 1: {values[-1] / values[0]:.3f}")
    except (RuntimeError, measure_run.Interrupted) as e:
        print(f"day_soak: {e}", file=sys.stderr)
        return 1
    finally:
        for child in children:
            measure_run.stop(child)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, measure_run.on_signal)
    signal.signal(signal.SIGINT, measure_run.on_signal)
    sys.exit(main())
