"""What the whole-program benchmarks share: builds to compare, an Xvfb display, the clock of the
client's log lines, and min / median / max.

A benchmark takes one or more builds of the client (`--bin LABEL=PATH`, or a bare PATH labelled
by itself) and measures them in turns, run after run, so that each sees the same machine.
"""

import datetime
import os
import re
import statistics
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BIN = os.path.join(ROOT, "build", "release", "bin", "ludo")
STAMP = re.compile(r"^\[(\d\d):(\d\d):(\d\d)\.(\d\d\d)\] \[[a-z]+\] (.*)$")


def builds(values):
    """[(label, path)] from the --bin arguments (the release build of this tree when none)."""
    out = []
    for v in values or [DEFAULT_BIN]:
        label, sep, path = v.partition("=")
        out.append((label, path) if sep else (v, v))
    for label, path in out:
        if not os.access(path, os.X_OK):
            raise SystemExit(f"no client program at {path} ({label})")
    return out


def stamp_ms(line, day):
    """The wall-clock time in ms of a client log line and its text; (None, line) for others."""
    m = STAMP.match(line)
    if not m:
        return None, line
    h, mi, s, ms = (int(x) for x in m.groups()[:4])
    t = day.replace(hour=h, minute=mi, second=s, microsecond=ms * 1000)
    return t.timestamp() * 1000, m.group(5)


def today():
    return datetime.datetime.now()


def start_xvfb():
    """An Xvfb display of its own: (process, ":N")."""
    for n in range(140, 200):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1080x1920x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return proc, f":{n}"
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
    raise SystemExit("no Xvfb display could be started")


def stop_xvfb(proc):
    if proc:
        proc.terminate()
        proc.wait()


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def summary(values, fmt="{:7.0f}"):
    """min / median / max of the values, formatted."""
    if not values:
        return "      -       -       -"
    return " ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))


TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User and system time of the process, its finished threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_percent(pid, seconds):
    """The process's CPU over the next `seconds`, in % of a core."""
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_seconds(pid), time.monotonic()
    return 100 * (c1 - c0) / (t1 - t0)
