#!/usr/bin/env python3
"""CPU and resident memory of the release client in a window (Xvfb, Mesa's software renderer)
against the reference server on loopback: the resident memory at the lobby, then the CPU of a
30 s window at a running four-seat table (three bots, the turn timer running) and the resident
memory at the table; and the longest frame of each screen switch on the way. With --games N, the
client first plays N short two-seat games against a bot (each set up a roll from its end) and the
resident memory in the lobby after each shows whether it grows from game to game.

    bench/runtime/table_load.py [--seconds 30] [--games 0] [--bin build/release/bin/ludo] [--headless]
"""

import argparse
import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench", "startup"))
from harness import Client, Server, wait_until  # noqa: E402
from cold_start import start_xvfb  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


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

    table, si = wait_until(my_table, 20, "a public table with a bot")
    server.control("tokens", {"tbid": table["_id"], "si": si, "positions": [57, 57, 57, 56],
                              "winScore": 1000})

    def my_roll():
        for t in server.control("tables")["tables"]:
            turn = t["_id"] == table["_id"] and t["turn"]
            if turn and turn["si"] == si and turn["stage"] == "roll":
                return True
        return False

    wait_until(my_roll, 30, "the player's turn")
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


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin", "ludo"))
    ap.add_argument("--headless", action="store_true")
    ap.add_argument("--games", type=int, default=0)
    opts = ap.parse_args()
    xvfb, display = (None, None) if opts.headless else start_xvfb()
    try:
        with Server() as server:
            # Bots fill the table quickly; a 10 s turn keeps the timer ring and the bots moving.
            server.control("timing", {"botWaitMs": 300, "turnTimeMs": 10000})
            with Client(server, binary=opts.bin, display=display) as c:
                pid = c.proc.pid
                c.wait_screen("Dashboard", 40)
                time.sleep(3)
                lobby_rss = rss_mb(pid)
                after_games = []
                server.control("timing", {"startDelayMs": 2500, "botWaitMs": 300,
                                          "botDelayMs": 200, "moveStepMs": 30})
                uid = c.wait(lambda x: x.state()["GS"]["userinfo"]["ID"], 20, "the user")
                for _ in range(opts.games):
                    play_short_game(server, c, uid)
                    time.sleep(3)
                    after_games.append(rss_mb(pid))
                server.control("timing", {"botWaitMs": 300, "turnTimeMs": 10000})
                c.tap("OnlineMulitPlayer")
                time.sleep(1)
                c.tap("4Player")
                c.wait_screen("LudoPlay", 30)

                def seated():
                    for t in server.control("tables")["tables"]:
                        if t["maxSeat"] == 4 and t["status"] == "running":
                            return True
                    return False

                wait_until(seated, 30, "a running four-seat table")
                time.sleep(2)
                c0, t0 = cpu_seconds(pid), time.monotonic()
                time.sleep(opts.seconds)
                c1, t1 = cpu_seconds(pid), time.monotonic()
                table_rss = rss_mb(pid)
                still = c.screen()
                mode = "headless" if opts.headless else "window 540x960"
                print(f"client ({mode}), {opts.seconds:.0f} s at a running four-seat table"
                      f" (screen at the end: {still})")
                print(f"  CPU at the table:      {100 * (c1 - c0) / (t1 - t0):5.1f} % of a core")
                print(f"  resident at the lobby: {lobby_rss:5.0f} MB")
                for i, mb in enumerate(after_games, 1):
                    print(f"  resident at the lobby after game {i}: {mb:5.0f} MB")
                print(f"  resident at the table: {table_rss:5.0f} MB")
                for line in c.out.lines:
                    if "screen switch to" in line:
                        print("  " + line.split("] ", 2)[-1])
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
