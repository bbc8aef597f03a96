#!/usr/bin/env python3
"""Runs a command with the machine made busy: N processes spinning on a core each beside it, as
long as the command runs. Prints the load average before and after.

    bench/with_load.py 8 -- bench/startup/cold_start.py --runs 10

Each spinning process is an interpreter in a loop of its own; they are ended by their process
ids when the command ends (or is interrupted).
"""

import os
import subprocess
import sys


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--" or not sys.argv[1].isdigit():
        raise SystemExit(__doc__)
    count, command = int(sys.argv[1]), sys.argv[3:]
    spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]
    try:
        print(f"with_load: {count} spinning processes beside it; load average {load_average()}",
              flush=True)
        code = subprocess.call(command)
        print(f"with_load: load average at the end {load_average()}", flush=True)
    finally:
        for p in spinners:
            p.kill()
        for p in spinners:
            p.wait()
    sys.exit(code)


if __name__ == "__main__":
    main()
