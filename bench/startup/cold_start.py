#!/usr/bin/env python3
"""Cold start of the release client against the reference server on loopback.

For each mode (a window under Xvfb with the software renderer, and headless) and each kind of
player (a new guest, and a returning guest with stored settings) the client starts N times from
exec; the figures are read from its log:
  first frame  - "first frame drawn"
  lobby        - "screen shown: Dashboard" after the sign-up reply ("SP") arrived
Prints min / median / max in milliseconds. Several builds are measured in turns, run after run.

    bench/startup/cold_start.py [--runs 10] [--bin [LABEL=]PATH ...] [--modes window,headless]

For instance, main's build beside this one:  --bin before=../main/build/release/bin/ludo
--bin after=build/release/bin/ludo. With the machine busy: bench/with_load.py 8 -- <this>.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchlib import builds, load_average, stamp_ms, start_xvfb, stop_xvfb, summary, today  # noqa: E402
from harness import Server, end_process  # noqa: E402


def one_run(binary, server, data_dir, display):
    env = dict(os.environ)
    args = [binary, "--data", data_dir] + server.client_args()
    if display:
        env["DISPLAY"] = display
    else:
        args.append("--headless")
    day = today()
    t0 = time.time() * 1000
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = lobby = None
    replied = False
    deadline = time.monotonic() + 20
    try:
        for raw in iter(proc.stderr.readline, b""):
            t, text = stamp_ms(raw.decode("utf-8", "replace").rstrip("\n"), day)
            if t is None:
                continue
            if first is None and "first frame drawn" in text:
                first = t - t0
            if 'RECEIVE' in text and '"en":"SP"' in text:
                replied = True
            if replied and text == "screen shown: Dashboard":
                lobby = t - t0
                break
            if time.monotonic() > deadline:
                break
    finally:
        end_process(proc)
    if first is None or lobby is None:
        raise SystemExit(f"cold_start: a run did not reach the lobby (first frame {first}, lobby {lobby})")
    return first, lobby


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--bin", action="append", help="[LABEL=]PATH of a client build; repeatable")
    ap.add_argument("--modes", default="window,headless")
    opts = ap.parse_args()
    bins = builds(opts.bin)
    work = tempfile.mkdtemp(prefix="ludo-cold-start-")
    xvfb = None
    try:
        with Server() as server:
            # A returning guest: the settings a first run stored.
            stored = os.path.join(work, "stored")
            one_run(bins[0][1], server, stored, None)
            print(f"load average at the start: {load_average()}")
            print(f"{'ms from exec':44} {'build':>8} {'min':>7} {'median':>7} {'max':>7}"
                  f"   ({opts.runs} runs each)")
            for mode in opts.modes.split(","):
                display = None
                if mode == "window":
                    xvfb, display = start_xvfb()
                    # The display's first client pays for its start: not one of the runs.
                    one_run(bins[0][1], server, os.path.join(work, "warm"), display)
                for who in ("new guest", "returning guest"):
                    firsts = {label: [] for label, _ in bins}
                    lobbies = {label: [] for label, _ in bins}
                    for i in range(opts.runs):
                        for label, binary in bins:
                            data = os.path.join(work, f"{mode}-{who[0]}-{label}-{i}".replace("/", "_"))
                            if who == "returning guest":
                                shutil.copytree(stored, data)
                            f, l = one_run(binary, server, data, display)
                            firsts[label].append(f)
                            lobbies[label].append(l)
                    for figure, values in (("first frame", firsts), ("lobby, signed in", lobbies)):
                        for label, _ in bins:
                            print(f"{mode + ', ' + who + ': ' + figure:44} {label:>8} "
                                  f"{summary(values[label])}")
                if xvfb:
                    stop_xvfb(xvfb)
                    xvfb = None
            print(f"load average at the end: {load_average()}")
    finally:
        stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
