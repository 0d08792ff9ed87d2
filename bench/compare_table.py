"""Prints the table of compare.sh from its per-run lines:
  <program> <fresh|warm> <load ms> <PSS KiB> <USS KiB> <CPU %> <processes> <other WebKit users>

Per program and cache state: medians with min-max; then the ratios of the medians of every
program but the baselines to the bare program and to Chromium (when it ran).
"""

import statistics
import sys

METRICS = [("load ms", 0, 1), ("PSS MiB", 1, 1024), ("USS MiB", 2, 1024), ("CPU %", 3, 1)]
BASELINES = ("bare", "chromium")


def read(path):
    runs = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) != 8:
                continue
            program, state, *values = words
            runs.setdefault((program, state), []).append([float(v) for v in values])
    return runs


def number(value):
    return f"{value:.0f}" if abs(value) >= 10 else f"{value:.1f}"


def summary(rows, index, scale):
    values = [row[index] / scale for row in rows]
    return statistics.median(values), f"{number(statistics.median(values))} ({number(min(values))}-{number(max(values))})"


def main():
    runs = read(sys.argv[1])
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
    return 0


def print_table(table):
    widths = [max(len(row[i]) for row in table) for i in range(len(table[0]))]
    for row in table:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    sys.exit(main())
