"""A process and all its descendants, read from /proc: their pids, memory and CPU time.

Processes come and go while this reads; one that is gone by the time its file is opened is
left out, as if it had ended just before.
"""

import os

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def stat_fields(pid):
    """The fields after the command name (which may hold spaces and parentheses)."""
    with open(f"/proc/{pid}/stat", "rb") as f:
        text = f.read()
    return text[text.rindex(b")") + 2 :].split()


def _all_stats():
    stats = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                stats[int(name)] = stat_fields(name)
            except (OSError, ValueError):
                pass
    return stats


def tree(root):
    """root and every live descendant (children of children too), whatever their group."""
    children = {}
    for pid, fields in _all_stats().items():
        children.setdefault(int(fields[1]), []).append(pid)
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def group(pgid):
    """The live members of a process group."""
    return [pid for pid, fields in _all_stats().items() if int(fields[2]) == pgid]


def cpu_ticks(pids):
    """utime + stime of each process, with cutime + cstime: a child that a process of the tree
    reaps moves its time there, so the sum over a period stays right when children end."""
    total = 0
    for pid in pids:
        try:
            fields = stat_fields(pid)
        except (OSError, ValueError):
            continue
        total += sum(int(fields[i]) for i in (11, 12, 13, 14))
    return total


def memory_kib(pids):
    """(PSS, USS) in KiB summed over pids. USS is what only that process maps: its private
    clean and dirty pages."""
    pss = uss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        for line in lines:
            key, _, rest = line.partition(":")
            if key == "Pss":
                pss += int(rest.split()[0])
            elif key in ("Private_Clean", "Private_Dirty"):
                uss += int(rest.split()[0])
    return pss, uss


def others_mapping(fragment, exclude):
    """How many processes outside exclude map a file whose path holds fragment. Pages of a file
    that other processes map too count less in PSS and not at all in USS, so these numbers
    fall while other programs use the same libraries."""
    count = 0
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in exclude:
            continue
        try:
            with open(f"/proc/{name}/maps") as f:
                if fragment in f.read():
                    count += 1
        except OSError:
            pass
    return count


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""
