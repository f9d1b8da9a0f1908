#!/usr/bin/env python3
"""Tables of scripts/bench-linux.sh from its raw results, one subcommand each:
  launches RESULTS BUILD [BEFORE]  medians per desktop and build, both roads (RESULTS: files of
                                   tests/e2e/bench-launches.sh lines, each prefixed with its build)
  floors RESULTS BUILD TRACES -- LEAST_MS...  the floors measured beside the launches: a process that does
                                   nothing, the least libraries, the round trips, Resolve's own work
  loading MODULE_MS... -- LEAST_MS...  loading the desktop module against the least a bus and X11 client loads
  stages TRACE                     one traced in-process launch (telmon_linux_drive --trace) by stage
  startup STRACE PRESCRIBED_MS     one whole launcher process from its system calls (strace -ttt)
  check HYPERFINE_JSON...          `--check` against /bin/true
"""
import json
import re
import statistics
import sys

PRESCRIBED_MS = {"closed": 1400, "plugin": 500}


def launches(results, build, before=None):
    rows = []
    for path in results:
        desktop = "Xvfb, openbox" if path.endswith("openbox.txt") else "Xvfb, no window manager"
        lines = [line.split() for line in open(path)]
        for label, directory in (("before", before), ("this", build)):
            if directory is None:
                continue
            mine = [fields[1:] for fields in lines if fields and fields[0] == directory]
            cells = [desktop, label]
            ok = []
            for road in ("closed", "plugin"):
                drives = [f for f in mine if f[0] == "drive" and f[1] == road]
                processes = [f for f in mine if f[0] == "process" and f[1] == road]
                own = [float(f[2]) for f in drives]
                trips = [int(f[3]) for f in drives]
                messages = [int(f[6]) if len(f) > 6 else int(f[3]) for f in drives]
                whole = [float(f[2]) - PRESCRIBED_MS[road] for f in processes]
                cells += [f"{statistics.median(own):.1f} ms ({min(own):.1f}–{max(own):.1f})",
                          f"{statistics.median(whole):.1f} ms ({min(whole):.1f}–{max(whole):.1f})",
                          f"{statistics.median(trips):.0f} ({statistics.median(messages):.0f})"]
                ok.append(f"{sum(f[5] == '0' for f in drives)}/{len(drives)} + "
                          f"{sum(f[3] == '0' for f in processes)}/{len(processes)}")
            cells.append(", ".join(ok))
            rows.append(cells)
    print("| Desktop | Build | Console closed: own time in process | whole process − 1,400 ms "
          "| round trips (messages) | Plug-in window open: own time in process | whole process − 500 ms "
          "| round trips (messages) | Launches ending 0 (closed, plug-in; in process + processes) |")
    print("|---|---|---|---|---|---|---|---|---|")
    for cells in rows:
        print("| " + " | ".join(cells) + " |")


def floors(results, build, traces, least_loads):
    """What no launch on the Console-closed road can go below on this machine, measured beside it."""
    resolve = [float(value) for _, launch in traced_launches(traces)
               for name, value in peer_cpu(launch).items() if name == "resolve"]
    answering = statistics.median(resolve) if resolve else float("nan")
    loading = statistics.median(float(value) for value in least_loads)
    print("| Desktop | A process that does nothing (`/bin/true`) | Loading libdbus, libX11, libXtst "
          "| The launch's round trips × one that waits for the last | Resolve's own work answering the launch "
          "| Floor in process (round trips + Resolve's work) | Measured in process "
          "| Floor as a whole process (all four) | Measured whole process − 1,400 ms |")
    print("|---|---|---|---|---|---|---|---|---|")
    for path in results:
        desktop = "Xvfb, openbox" if path.endswith("openbox.txt") else "Xvfb, no window manager"
        mine = [fields[1:] for fields in (line.split() for line in open(path)) if fields and fields[0] == build]
        process = statistics.median(float(f[2]) for f in mine if f[:2] == ["floor", "process"])
        trip = statistics.median(float(f[2]) for f in mine if f[:2] == ["floor", "trip"] and len(f) > 2)
        trips = statistics.median(int(f[3]) for f in mine if f[:2] == ["drive", "closed"])
        own = statistics.median(float(f[2]) for f in mine if f[:2] == ["drive", "closed"])
        whole = statistics.median(float(f[2]) - PRESCRIBED_MS["closed"] for f in mine
                                  if f[:2] == ["process", "closed"])
        in_process = trips * trip + answering
        print(f"| {desktop} | {process:.1f} ms | {loading:.1f} ms | {trips:.0f} × {trip:.2f} = {trips * trip:.1f} ms "
              f"| {answering:.1f} ms | {in_process:.1f} ms | {own:.1f} ms "
              f"| {process + loading + in_process:.1f} ms | {whole:.1f} ms |")


def peer_cpu(summary):
    """Each answering process's CPU time outside the pauses, as one traced launch reported it."""
    peers = {}
    for part in summary.get("peers cpu outside pauses", "").split(", "):
        name, _, value = part.rpartition(" ms")[0].rpartition(" ")
        if name:
            peers[name.strip()] = float(value)
    return peers


def loading(arguments):
    split = arguments.index("--")
    module, least = [float(a) for a in arguments[:split]], [float(a) for a in arguments[split + 1:]]
    print(f"- Loading, in a fresh process (median of {len(module)}): the desktop module with every library it "
          f"needs {statistics.median(module):.1f} ms; libdbus-1, libX11 and libXtst alone (the least a client of "
          f"the bus and X11 built on their C libraries loads) {statistics.median(least):.1f} ms.")


TRACED = re.compile(r"^  (.*) -> .*\[([0-9.e+-]+) ms, (\d+) bus calls, (\d+) messages, cpu ([0-9.e+-]+) ms"
                    r"(?:, peers cpu ([0-9.e+-]+) ms)?\]$")


def traced_launches(path):
    """Each launch of a file of telmon_linux_drive --trace outputs: its calls and its summary."""
    launches, calls, summary = [], [], {}
    for line in open(path):
        line = line.rstrip("\n")
        match = TRACED.match(line)
        if match:
            calls.append((match.group(1), float(match.group(2)), int(match.group(3)), int(match.group(4)),
                          float(match.group(5)), float(match.group(6) or 0)))
        elif ": " in line:
            key, value = line.split(": ", 1)
            summary[key] = value
            if key == "own milliseconds":
                launches.append((calls, summary))
                calls, summary = [], {}
    return launches


def stages(path):
    launches = traced_launches(path)
    if not launches:
        print("(no traced launch)")
        return
    calls, summary = launches[0]

    def first(prefix, start=0):
        return next(i for i in range(start, len(calls)) if calls[i][0].startswith(prefix))

    try:
        windows = first("read AXWindows", first("application"))
        look = first("read AXWindows", windows + 1)
        menu = first("read AXMenuBar")
        after_menu = max(i for i, c in enumerate(calls) if c[0].startswith("perform AXPress")) + 2
        read_line = min(first("read AXSize"), first("read AXValue"))
        command_line = max(i for i in range(read_line) if calls[i][0].startswith("read AXChildren"))
        writing = first("perform AXRaise")
        key = first("post key", writing)
    except (StopIteration, ValueError):
        print("(not the Console-closed road: the trace as it came)")
        print("```")
        print(open(path).read(), end="")
        print("```")
        return
    bounds = [("Finding Resolve, bringing it forward, its application element", 0, windows),
              ("The windows (plug-in window check)", windows, look),
              ("The Console, first look", look, menu),
              ("The menu: Workspace → Console", menu, after_menu),
              ("The Console, looks until it is there", after_menu, command_line),
              ("The command line (children, sizes, text)", command_line, writing),
              ("Writing (raise, focus, the command)", writing, key),
              ("Return (and the wait after it)", key, len(calls))]
    print("| Stage | Own time | Round trips (messages) | The launcher's CPU | The answering processes' CPU "
          "| Waits asked | Calls |")
    print("|---|---|---|---|---|---|---|")
    counted = 0.0
    for name, start, end in bounds:
        part = [c for c in calls[start:end]]
        working = [c for c in part if not c[0].startswith("pause")]
        own = sum(c[1] for c in working)
        waits = sum(c[1] for c in part if c[0].startswith("pause"))
        counted += own
        print(f"| {name} | {own:.2f} ms | {sum(c[2] for c in part)} ({sum(c[3] for c in part)}) "
              f"| {sum(c[4] for c in working):.2f} ms | {sum(c[5] for c in working):.2f} ms | {waits:.0f} ms "
              f"| {len(part)} |")
    own_total = float(summary.get("own milliseconds", "nan"))
    print(f"| Between the calls (the launch logic; the trace's own writing and CPU readings) "
          f"| {own_total - counted:.2f} ms "
          f"| | | | | |")
    print(f"| **The launch in process** | **{own_total:.2f} ms** | **{summary.get('bus calls')}** "
          f"({summary.get('bus messages')}) | | | | |")
    # Each answering process's CPU time outside the pauses, median over the traced launches.
    peers = {}
    for _, launch in launches:
        for name, value in peer_cpu(launch).items():
            peers.setdefault(name, []).append(value)
    if peers:
        told = ", ".join(f"{name} {statistics.median(values):.1f} ms" for name, values in peers.items())
        print()
        print(f"CPU time of the processes answering the launch, its pauses left out (median of {len(launches)} "
              f"traced launches): {told}.")


def startup(trace, prescribed):
    events = []
    for line in open(trace):
        match = re.match(r"^\d+\s+([0-9.]+) (\w+)\((.*)", line)
        if match:
            events.append((float(match.group(1)), match.group(2), match.group(3)))

    def at(name, pattern=""):
        return next(t for t, call, args in events if call == name and re.search(pattern, args))

    try:
        start = at("execve")
        main = at("readlink", r'^"/proc/self/exe"')
        connects = [t for t, call, _ in events if call == "connect"]
        x_connect, bus_connect = connects[0], connects[1]
        scan = at("readlink", r'^"/proc/\d+/exe"')
        end = at("exit_group")
    except (StopIteration, IndexError):
        print("(the system calls did not show the expected start-up)")
        return
    rows = [("Process start (execve) to `main`", main - start),
            ("Loading the desktop module and its libraries", x_connect - main),
            ("Connecting to X (and reading the bus address on the root window)", bus_connect - x_connect),
            ("Connecting to the accessibility bus, the trust check", scan - bus_connect),
            (f"The rest of the launch, minus its {prescribed} ms of waits", end - scan - prescribed / 1000)]
    print("| Part of one whole launcher process (Console closed) | Wall time |")
    print("|---|---|")
    for name, seconds in rows:
        print(f"| {name} | {seconds * 1000:.1f} ms |")
    print(f"| **Whole process minus its waits** | **{(end - start) * 1000 - prescribed:.1f} ms** |")


def check(paths):
    # Each file is one hyperfine run of the commands and /bin/true one after
    # the other; on a shared machine the load moves between the two, so the
    # ratio is taken in each run and its median told with the range.
    ratios = {}
    for path in paths:
        results = json.load(open(path))["results"]
        medians = {r["command"]: r["median"] * 1000 for r in results}
        true = medians.pop("/bin/true")
        for command, median in medians.items():
            ratios.setdefault(command, []).append((median / true, median, true))
    for command, runs in ratios.items():
        ratio, median, true = sorted(runs)[len(runs) // 2]
        print(f"- `{command}`: {ratio:.2f}× `/bin/true`, the median of {len(runs)} hyperfine runs (-N, 200 "
              f"launches each; {min(r for r, _, _ in runs):.2f}–{max(r for r, _, _ in runs):.2f}×); in the median "
              f"run {median:.2f} ms against {true:.2f} ms")


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "launches":
        launches(arguments[0].split(","), arguments[1], arguments[2] if len(arguments) > 2 else None)
    elif command == "floors":
        split = arguments.index("--")
        floors(arguments[0].split(","), arguments[1], arguments[2], arguments[split + 1:])
    elif command == "loading":
        loading(arguments)
    elif command == "stages":
        stages(arguments[0])
    elif command == "startup":
        startup(arguments[0], int(arguments[1]))
    elif command == "check":
        check(arguments)
    else:
        sys.exit(__doc__)
