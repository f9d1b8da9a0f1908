#!/usr/bin/env python3
"""Tables for scripts/bench-linux-size.sh: the medians of the launches against
the stand-in at each size of its main window (the lines of
bench-linux-size-launches.sh, one file a window manager), and the calls the
launch makes through the macOS adapter over the model of Apple's frameworks.

  bench-linux-size-report.py launches NAME=FILE...
  bench-linux-size-report.py macos FILE   (lines: ROAD SIZE STATUS WALL_MS CALL_KIND...)
"""
import statistics
import sys

ROADS = [("closed", "Console closed"), ("open", "Console open"), ("plugin", "plug-in window open")]


def median(values):
    return statistics.median(values) if values else float("nan")


def launches(arguments):
    desktops = [argument.split("=", 1) for argument in arguments]
    runs = {}  # (desktop, road, size) -> lines of numbers
    failures = 0
    for name, path in desktops:
        with open(path) as lines:
            for line in lines:
                fields = line.split()
                if len(fields) != 10:
                    continue
                road, size, status = fields[0], int(fields[1]), fields[2]
                if status != "0":
                    failures += 1
                    continue
                runs.setdefault((name, road, size), []).append([float(value) for value in fields[3:]])
    sizes = sorted({size for (_, _, size) in runs})
    names = [name for name, _ in desktops]
    shown = " / ".join(names)
    print(f"| Road | Widgets | Own time ms ({shown}) | Round trips (messages) | Launcher CPU ms | Resolve CPU ms "
          f"| Bus daemon CPU ms | Stand-in ready ms | Launches |")
    print("|---|---|---|---|---|---|---|---|---|")
    for road, title in ROADS:
        for size in sizes:
            cells = {name: runs.get((name, road, size), []) for name in names}

            def each(column, form="{:.1f}"):
                return " / ".join(form.format(median([run[column] for run in cells[name]])) for name in names)

            trips = " / ".join(f"{median([run[1] for run in cells[name]]):.0f} ({median([run[2] for run in cells[name]]):.0f})"
                               for name in names)
            count = " / ".join(str(len(cells[name])) for name in names)
            print(f"| {title} | {size:,} | {each(0)} | {trips} | {each(3)} | {each(4)} | {each(5)} | {each(6, '{:.0f}')} | {count} |")
    if failures:
        print(f"\n{failures} launches did not end with status 0 and are left out.")


def macos(path):
    rows = {}
    for line in open(path):
        fields = line.split()
        if len(fields) < 4:
            continue
        road, size, status, wall = fields[0], int(fields[1]), fields[2], float(fields[3])
        kinds = fields[4:]
        rows.setdefault((road, size), []).append((status, wall, kinds))
    sizes = sorted({size for (_, size) in rows})
    print("| Road | Widgets | Calls (reads, of them AXChildren) | Status | Model launcher process, wall ms |")
    print("|---|---|---|---|---|")
    for road, title in ROADS:
        for size in sizes:
            runs = rows.get((road, size), [])
            if not runs:
                continue
            status, _, kinds = runs[0]
            reads = [kind for kind in kinds if kind.startswith("read")]
            children = [kind for kind in reads if kind == "read:AXChildren"]
            wall = median([run[1] for run in runs])
            print(f"| {title} | {size:,} | {len(kinds)} ({len(reads)}, {len(children)}) | {status} | {wall:.1f} |")


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "launches":
        launches(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "macos":
        macos(sys.argv[2])
    else:
        sys.exit(__doc__)
