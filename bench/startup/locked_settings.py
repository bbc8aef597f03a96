#!/usr/bin/env python3
"""The release client started while another program holds its settings file locked.

A first run signs a new guest up against the reference server; then the file is held with an
exclusive SQLite lock for --lock seconds while the client starts again (in a window under Xvfb,
or headless with --headless). Measured through the automation port every 50 ms: how long the
window takes to answer from exec, and its longest answer while the lock holds and after. Then,
once the lock is gone: whether the lobby shows the same account (and the server made no other).

    bench/startup/locked_settings.py [--lock 90] [--bin build/release/bin/ludo] [--headless]
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench", "startup"))
from harness import Client, Server, end_process, free_port, hold_locked, wait_until  # noqa: E402
from cold_start import start_xvfb  # noqa: E402


class Port:
    """The automation port, asked one question at a time."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=120)
        self.reader = self.sock.makefile("rb")
        self.n = 0

    def ask(self, op):
        self.n += 1
        self.sock.sendall((json.dumps({"id": self.n, "op": op}) + "\n").encode())
        while True:
            answer = json.loads(self.reader.readline())
            if answer.get("id") == self.n:
                return answer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lock", type=float, default=90)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin", "ludo"))
    ap.add_argument("--headless", action="store_true")
    a = ap.parse_args()
    xvfb, display = (None, None) if a.headless else start_xvfb()
    data = tempfile.mkdtemp(prefix="ludo-locked-")
    try:
        with Server() as server:
            with Client(server, data_dir=data, binary=a.bin, display=display) as first:
                first.wait_screen("Dashboard", 60)
                me = wait_until(lambda: next((u for u in server.control("users")["users"]
                                              if u["connected"]), None), 20, "the new guest")
            held = hold_locked(os.path.join(data, "prefs.db"))
            port = free_port()
            env = dict(os.environ, **({"DISPLAY": display} if display else {}))
            args = [a.bin, "--automation", str(port), "--data", data] + server.client_args()
            if a.headless:
                args.append("--headless")
            t0 = time.monotonic()
            proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            try:
                auto = wait_until(lambda: _try_connect(port), 300, "the automation port", 0.01)
                first_answer = None
                longest_locked = longest_after = 0.0
                screens = set()
                released = None
                while True:
                    asked = time.monotonic()
                    screen = auto.ask("screen").get("screen")
                    took = time.monotonic() - asked
                    if first_answer is None:
                        first_answer = time.monotonic() - t0
                    if released is None:
                        longest_locked = max(longest_locked, took)
                        screens.add(screen)
                        if time.monotonic() - t0 >= a.lock:
                            held.close()
                            released = time.monotonic()
                    else:
                        longest_after = max(longest_after, took)
                        if screen == "Dashboard":
                            break
                        if time.monotonic() - released > 60:
                            raise SystemExit("locked_settings: no lobby 60 s after the lock went")
                    time.sleep(0.05)
                lobby = time.monotonic() - released
                st = auto.ask("state")["state"]
                users = server.control("users")["users"]
            finally:
                end_process(proc)
        kept = st["GS"]["userinfo"]["ID"] == me["_id"] and len(users) == 1
        print(f"settings locked for {a.lock:.0f} s at start ({'headless' if a.headless else 'window'})")
        print(f"first answer {first_answer * 1000:.0f} ms after exec; longest answer while locked "
              f"{longest_locked * 1000:.0f} ms, after {longest_after * 1000:.0f} ms; screens "
              f"while locked: {sorted(s for s in screens if s)}")
        print(f"lobby {lobby * 1000:.0f} ms after the lock went, signed in as "
              f"{'the same account' if kept else 'ANOTHER account'} ({len(users)} users on the server)")
    finally:
        shutil.rmtree(data, ignore_errors=True)
        if xvfb:
            xvfb.kill()


def _try_connect(port):
    try:
        return Port(port)
    except OSError:
        return None


if __name__ == "__main__":
    main()
