#!/usr/bin/env python3
"""CPU and resident memory of the release client in a window (Xvfb, the software renderer)
against the reference server on loopback, at the server's default timings:

  lobby at start  - started as a player starts it (no test driver), the resident memory 3 s after
                    the signed-in lobby shows, then the CPU of --idle-seconds at that idle lobby;
  after games     - with --games N, N two-seat games in a row against a bot (each set up a roll
                    from its end), the resident memory in the lobby 3 s after each;
  table           - the CPU of --seconds at a running four-seat table (three bots, the turn
                    timer running) and the resident memory there, and the longest frame of each
                    screen switch on the way.

Several builds are measured in turns, run after run; min / median / max over --runs.

    bench/runtime/table_load.py [--runs 3] [--bin [LABEL=]PATH ...] [--games 0] [--seconds 30]
                                [--idle-seconds 30] [--fast] [--headless]

--fast plays with short timings of its own (bots that answer at once, quick moves), as this
benchmark used to; the figures are then not those of a real table. With the machine busy:
bench/with_load.py 8 -- <this>.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchlib import (builds, cpu_percent, load_average, rss_mb, start_xvfb, stop_xvfb,  # noqa: E402
                      summary)
from harness import Client, Server, end_process, wait_until  # noqa: E402

FAST_LOBBY = {"botWaitMs": 300, "turnTimeMs": 10000}
FAST_GAMES = {"startDelayMs": 2500, "botWaitMs": 300, "botDelayMs": 200, "moveStepMs": 30}


def shown(client, path):
    node = client.find(path=path)
    return bool(node) and node.get("scale", [0])[0] == 1


def play_short_game(server, c, uid):
    """A two-seat game against a bot from the lobby, set up so that the player's first roll (a
    1) ends it, then back to the lobby."""
    c.tap("OnlineMulitPlayer")
    c.wait(lambda x: shown(x, "Canvas/PlayOnlineCotroller/popup"), 10, "play online")
    c.tap("1vs1")
    c.wait_screen("LudoPlay", 30)

    def my_table():
        for t in server.control("tables")["tables"]:
            mine = [s for s in t["seats"] if s["uid"] == uid]
            if t["status"] != "ended" and mine and len(t["seats"]) == 2 and not mine[0]["left"]:
                return t, mine[0]["si"]
        return None

    table, si = wait_until(my_table, 30, "a public table with a bot")
    server.control("tokens", {"tbid": table["_id"], "si": si, "positions": [57, 57, 57, 56],
                              "winScore": 1000})

    def my_roll():
        for t in server.control("tables")["tables"]:
            turn = t["_id"] == table["_id"] and t["turn"]
            if turn and turn["si"] == si and turn["stage"] == "roll":
                return True
        return False

    wait_until(my_roll, 60, "the player's turn")
    server.control("dice", {"values": [1], "tbid": table["_id"]})
    dice = c.find(name="Player1")["path"] + "/diceObject/Dice"
    wait_until(lambda: c.try_tap(path=dice), 10, "the die to be pressable")
    result = wait_until(lambda: shown(c, c.find(name="ResultScreen")["path"]) and
                        c.find(name="ResultScreen"), 30, "the result")

    def way_out():
        # The interstitial advert after a game closes once its close button answers.
        if c.find(name="SandboxAd"):
            c.try_tap("AdClose")
            return False
        return c.try_tap(path=result["path"] + "/exittimrOutUser")

    wait_until(way_out, 60, "the way out", interval=0.2)
    c.wait_screen("Dashboard", 30)


def idle_lobby(binary, server, display, idle_seconds):
    """(resident MB 3 s after the signed-in lobby shows, CPU % over idle_seconds after), of a
    client started as a player starts it: no test driver polling it."""
    data = tempfile.mkdtemp(prefix="ludo-idle-")
    env = dict(os.environ)
    args = [binary, "--data", data] + server.client_args()
    if display:
        env["DISPLAY"] = display
    else:
        args.append("--headless")
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        replied = False
        deadline = time.monotonic() + 40
        for raw in iter(proc.stderr.readline, b""):
            text = raw.decode("utf-8", "replace")
            replied = replied or ('RECEIVE' in text and '"en":"SP"' in text)
            if replied and text.rstrip().endswith("screen shown: Dashboard"):
                break
            if time.monotonic() > deadline:
                raise SystemExit("table_load: the client did not reach the lobby")
        # The log goes on being read, so that the client never waits on a full pipe.
        threading.Thread(target=lambda: proc.stderr.read(), daemon=True).start()
        time.sleep(3)
        rss = rss_mb(proc.pid)
        cpu = cpu_percent(proc.pid, idle_seconds)
        return rss, cpu
    finally:
        end_process(proc)
        shutil.rmtree(data, ignore_errors=True)


def at_the_table(binary, server, display, opts):
    """Games in a row (resident MB after each), then the CPU and memory at a four-seat table."""
    out = {"after games": [], "switches": []}
    with Client(server, binary=binary, display=display) as c:
        pid = c.proc.pid
        c.wait_screen("Dashboard", 40)
        if opts.fast:
            server.control("timing", FAST_LOBBY)
        uid = c.wait(lambda x: x.state()["GS"]["userinfo"]["ID"], 20, "the user")
        if opts.fast:
            server.control("timing", FAST_GAMES)
        for _ in range(opts.games):
            play_short_game(server, c, uid)
            time.sleep(3)
            out["after games"].append(rss_mb(pid))
        if opts.fast:
            server.control("timing", FAST_LOBBY)
        c.tap("OnlineMulitPlayer")
        time.sleep(1)
        c.tap("4Player")
        c.wait_screen("LudoPlay", 30)

        def seated():
            for t in server.control("tables")["tables"]:
                if t["maxSeat"] == 4 and t["status"] == "running":
                    return True
            return False

        wait_until(seated, 60, "a running four-seat table")
        time.sleep(2)
        out["table cpu"] = cpu_percent(pid, opts.seconds)
        out["table rss"] = rss_mb(pid)
        out["screen at the end"] = c.screen()
        for line in c.out.lines:
            if "screen switch to" in line:
                out["switches"].append(line.split("] ", 2)[-1])
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--bin", action="append", help="[LABEL=]PATH of a client build; repeatable")
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--idle-seconds", type=float, default=30)
    ap.add_argument("--headless", action="store_true")
    ap.add_argument("--games", type=int, default=0)
    ap.add_argument("--fast", action="store_true", help="short timings of this benchmark's own")
    opts = ap.parse_args()
    bins = builds(opts.bin)
    xvfb, display = (None, None) if opts.headless else start_xvfb()
    results = {label: [] for label, _ in bins}
    try:
        print(f"load average at the start: {load_average()}", flush=True)
        for run in range(opts.runs):
            for label, binary in bins:
                with Server() as server:
                    r = {}
                    r["lobby rss"], r["lobby cpu"] = idle_lobby(binary, server, display,
                                                                opts.idle_seconds)
                    r.update(at_the_table(binary, server, display, opts))
                results[label].append(r)
                games = " ".join(f"{mb:.0f}" for mb in r["after games"])
                print(f"run {run + 1} {label}: lobby {r['lobby rss']:.1f} MB, "
                      f"{r['lobby cpu']:.2f} %; table {r['table cpu']:.2f} %, "
                      f"{r['table rss']:.0f} MB (screen {r['screen at the end']})"
                      + (f"; after games: {games} MB" if games else ""), flush=True)
        print(f"load average at the end: {load_average()}")
        mode = "headless" if opts.headless else "window 540x960"
        timing = "fast timings of this benchmark" if opts.fast else "the server's default timings"
        print(f"\nclient ({mode}), {timing}, {opts.runs} runs each: min / median / max")
        rows = [("resident at the lobby at start, MB", "lobby rss", "{:7.1f}"),
                ("CPU at the idle lobby, % of a core", "lobby cpu", "{:7.2f}"),
                ("CPU at a four-seat table, % of a core", "table cpu", "{:7.2f}"),
                ("resident at the table, MB", "table rss", "{:7.1f}")]
        for title, key, fmt in rows:
            for label, _ in bins:
                print(f"  {title:40} {label:>8} {summary([r[key] for r in results[label]], fmt)}")
        if opts.games:
            for label, _ in bins:
                first = [r["after games"][0] for r in results[label]]
                rise = [max(r["after games"]) - r["after games"][0] for r in results[label]]
                top = [max(r["after games"]) for r in results[label]]
                print(f"  {'in the lobby after game 1, MB':40} {label:>8} {summary(first, '{:7.1f}')}")
                print(f"  {'most above that after a later game, MB':40} {label:>8} "
                      f"{summary(rise, '{:7.1f}')}")
                print(f"  {'highest after any game, MB':40} {label:>8} {summary(top, '{:7.1f}')}")
        for label, _ in bins:
            print(f"  screen switches, {label}, last run: " + "; ".join(results[label][-1]["switches"]))
    finally:
        stop_xvfb(xvfb)


if __name__ == "__main__":
    main()
