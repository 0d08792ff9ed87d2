#!/usr/bin/env python3
"""The tables of interaction.sh: each program's figures per load and page, pooled over the
rounds, and their ratios to the floor's (the bare web view) in the same load and page."""

import json
import statistics
import sys
from collections import defaultdict


def percentile(values, p):
    """Nearest rank."""
    if not values:
        return None
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * p // 100))
    return ordered[int(rank) - 1]


def median(values):
    return statistics.median(values) if values else None


def scroll_figures(frames):
    """Frames per second from the first frame that moved the page to the last, and the longest
    gap between two of them."""
    if len(frames) < 2:
        return None, None
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    return (len(frames) - 1) * 1000 / (frames[-1] - frames[0]), max(gaps)


def figures(records):
    keys, clicks, fps, longest, start = [], [], [], [], []
    shown = [[], [], []]
    saved, after, lost = [], [], 0
    for r in records:
        p = r["probe"]
        keys += p["keys"]
        clicks += p["clicks"]
        lost += p["lost_keys"] + p["lost_clicks"]
        for i, n in enumerate(p["burst"]):
            shown[i].append(n)
        f, g = scroll_figures(p["scroll"])
        if f is not None:
            fps.append(f)
            longest.append(g)
        if p["scroll"]:
            start.append(p["scroll"][0])
        if r["saved"] is not None:
            saved.append(r["saved"])
            after.append(r["after"])
    burst_keys = records[0]["probe"]["burst_keys"]
    save_keys = records[0]["probe"]["save_keys"]
    return {
        "key ms": median(keys),
        "key p95": percentile(keys, 95),
        "click ms": median(clicks),
        "click p95": percentile(clicks, 95),
        "fps": median(fps),
        "longest ms": median(longest),
        "scroll start ms": median(start),
        f"shown of {burst_keys}": "/".join(
            "-" if not s else f"{median(s):g}" for s in shown),
        f"saved of {save_keys}": "-" if not saved else f"{median(saved):g}+{median(after):g}",
        "lost": lost,
        # For the ratios only.
        "shown at end": median(shown[0]),
        "saved": median(saved),
    }


def cell_text(value):
    if value is None:
        return "-"
    if isinstance(value, float):
        return f"{value:.1f}" if value < 100 else f"{value:.0f}"
    return str(value)


def print_table(header, rows):
    widths = [max(len(str(x)) for x in column) for column in zip(header, *rows)]
    for row in [header] + rows:
        print("  ".join(str(x).ljust(w) for x, w in zip(row, widths)).rstrip())


def main():
    records = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    if not records:
        print("no records")
        return 1
    groups = defaultdict(list)
    for r in records:
        groups[(r["load"], r["page"], r["program"])].append(r)
    order = ["floor", "cairo-never", "cairo-always", "gl-never", "gl-always"]
    programs = sorted({k[2] for k in groups}, key=lambda p: order.index(p) if p in order else 99)
    cells = sorted({(k[0], k[1]) for k in groups}, key=lambda c: (c[0] != "idle", c[1]))
    table = {k: figures(v) for k, v in groups.items()}
    names = [n for n in next(iter(table.values())) if n not in ("shown at end", "saved")]

    print("figures (key and click: injection to the frame on the screen; scroll: frames that "
          "moved the page; shown: dots on the screen as typing ends, +0.3 s, +1.8 s; saved: in "
          "the field as the click came + after it)")
    rows = []
    for load, page in cells:
        for program in programs:
            if (load, page, program) in table:
                t = table[(load, page, program)]
                rows.append([load, page, program, len(groups[(load, page, program)])] +
                            [cell_text(t[n]) for n in names])
    print_table(["load", "page", "program", "runs"] + names, rows)

    print()
    print("ratios to the floor (times: lower is better; fps, dots shown as typing ends and "
          "characters saved: higher is better)")
    ratio_names = ["key ms", "key p95", "click ms", "click p95", "fps", "longest ms",
                   "shown at end", "saved"]
    rows = []
    for load, page in cells:
        base = table.get((load, page, "floor"))
        for program in programs:
            if program == "floor" or (load, page, program) not in table or not base:
                continue
            t = table[(load, page, program)]
            ratios = []
            for n in ratio_names:
                a, b = t[n], base[n]
                ratios.append("-" if a is None or not b else f"{a / b:.2f}")
            rows.append([load, page, program] + ratios)
    print_table(["load", "page", "program"] + [n.replace(" ms", "") for n in ratio_names], rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
