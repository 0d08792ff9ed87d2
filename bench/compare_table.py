"""Prints the table of compare.sh from its per-run lines:
  <program> <fresh|warm> <load ms> <PSS KiB> <USS KiB> <CPU %> <processes> <other WebKit users>
  [phases=<name>:<ms>,...]

Per program and cache state: medians with min-max; then the ratios of the medians of every
program but the baselines to the bare program, the floor and Chromium (those that ran); then the
median of each start-up phase, in ms from the start.
"""

import statistics
import sys

METRICS = [("load ms", 0, 1), ("PSS MiB", 1, 1024), ("USS MiB", 2, 1024), ("CPU %", 3, 1)]
BASELINES = ("bare", "floor", "chromium")


def read(path):
    """(runs, phases): per (program, state), the runs' figures, and per phase its values."""
    runs = {}
    phases = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) not in (8, 9):
                continue
            program, state, *values = words[:8]
            runs.setdefault((program, state), []).append([float(v) for v in values])
            if len(words) == 9 and words[8].startswith("phases="):
                for pair in filter(None, words[8][len("phases="):].split(",")):
                    name, _, ms = pair.partition(":")
                    phases.setdefault((program, state), {}).setdefault(name, []).append(float(ms))
    return runs, phases


def number(value):
    return f"{value:.0f}" if abs(value) >= 10 else f"{value:.1f}"


def summary(rows, index, scale):
    values = [row[index] / scale for row in rows]
    return statistics.median(values), f"{number(statistics.median(values))} ({number(min(values))}-{number(max(values))})"


def main():
    runs, phases = read(sys.argv[1])
    if not runs:
        print("no runs")
        return 1
    programs = list(dict.fromkeys(program for program, _ in runs))
    states = [s for s in ("fresh", "warm") if any(state == s for _, state in runs)]
    medians = {}
    header = ["cache", "program", "runs"] + [name for name, _, _ in METRICS] + ["procs", "others"]
    table = [header]
    for state in states:
        for program in programs:
            rows = runs.get((program, state))
            if not rows:
                continue
            line = [state, program, str(len(rows))]
            for name, index, scale in METRICS:
                median, text = summary(rows, index, scale)
                medians[(program, state, name)] = median
                line.append(text)
            line.append(f"{statistics.median(row[4] for row in rows):g}")
            line.append(f"{min(row[5] for row in rows):g}-{max(row[5] for row in rows):g}")
            table.append(line)
    print_table(table)

    baselines = [b for b in BASELINES if b in programs]
    header = ["cache", "program"] + [f"{name.split()[0]} / {b}" for b in baselines
                                     for name, _, _ in METRICS]
    table = [header]
    for state in states:
        for program in programs:
            if program in BASELINES or (program, state) not in runs:
                continue
            line = [state, program]
            for baseline in baselines:
                for name, _, _ in METRICS:
                    base = medians.get((baseline, state, name))
                    value = medians[(program, state, name)]
                    line.append(f"{value / base:.2f}" if base else "-")
            table.append(line)
    if len(table) > 1 and baselines:
        print()
        print("ratios of the medians")
        print_table(table)
    if phases:
        print()
        print("start-up phases, median ms from the start (runs that had the phase)")
        print_phases(phases, programs, states)
    return 0


def print_phases(phases, programs, states):
    names = list(dict.fromkeys(name for values in phases.values() for name in values))
    table = [["cache", "program"] + names]
    for state in states:
        for program in programs:
            values = phases.get((program, state))
            if not values:
                continue
            table.append([state, program] + [
                f"{statistics.median(values[name]):.0f}" if name in values else "-"
                for name in names])
    print_table(table)


def print_table(table):
    widths = [max(len(row[i]) for row in table) for i in range(len(table[0]))]
    for row in table:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    sys.exit(main())
