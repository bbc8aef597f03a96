#!/usr/bin/env python3
"""Cold start of the release client against the reference server on loopback.

For each mode (window under Xvfb with Mesa's software renderer, and headless) and each kind of
player (a new guest, and a returning guest with stored settings) the client starts N times from
exec; the figures are read from its log:
  first frame  - "first frame drawn"
  lobby        - "screen shown: Dashboard" after the sign-up reply ("SP") arrived
Prints min / median / max in milliseconds.

    bench/startup/cold_start.py [--runs 10] [--bin build/release/bin/ludo] [--modes window,headless]
"""

import argparse
import datetime
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import Server, end_process  # noqa: E402

STAMP = re.compile(r"^\[(\d\d):(\d\d):(\d\d)\.(\d\d\d)\] \[[a-z]+\] (.*)$")


def stamp_ms(line, day):
    m = STAMP.match(line)
    if not m:
        return None, line
    h, mi, s, ms = (int(x) for x in m.groups()[:4])
    t = day.replace(hour=h, minute=mi, second=s, microsecond=ms * 1000)
    return t.timestamp() * 1000, m.group(5)


def start_xvfb():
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
    raise SystemExit("cold_start: no Xvfb display could be started")


def one_run(binary, server, data_dir, display):
    env = dict(os.environ)
    args = [binary, "--data", data_dir, "--host", "127.0.0.1",
            "--config-port", str(server.config_port), "--socket-port", str(server.socket_port)]
    if display:
        env["DISPLAY"] = display
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    else:
        args.append("--headless")
    day = datetime.datetime.now()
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


def summary(values):
    return f"{min(values):7.0f} {statistics.median(values):7.0f} {max(values):7.0f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin", "ludo"))
    ap.add_argument("--modes", default="window,headless")
    opts = ap.parse_args()
    work = tempfile.mkdtemp(prefix="ludo-cold-start-")
    xvfb = None
    try:
        with Server() as server:
            # A returning guest: the settings a first run stored.
            stored = os.path.join(work, "stored")
            one_run(opts.bin, server, stored, None)
            print(f"{'ms from exec':42} {'min':>7} {'median':>7} {'max':>7}   ({opts.runs} runs each)")
            for mode in opts.modes.split(","):
                display = None
                if mode == "window":
                    xvfb, display = start_xvfb()
                for who in ("new guest", "returning guest"):
                    firsts, lobbies = [], []
                    for i in range(opts.runs):
                        data = os.path.join(work, f"{mode}-{who[0]}-{i}")
                        if who == "returning guest":
                            shutil.copytree(stored, data)
                        f, l = one_run(opts.bin, server, data, display)
                        firsts.append(f)
                        lobbies.append(l)
                    print(f"{mode + ', ' + who + ': first frame':42} {summary(firsts)}")
                    print(f"{mode + ', ' + who + ': lobby, signed in':42} {summary(lobbies)}")
                if xvfb:
                    xvfb.terminate()
                    xvfb.wait()
                    xvfb = None
    finally:
        if xvfb:
            xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
