#!/usr/bin/env python3
"""A message storm against the release client (headless): a hostile server (flood_server.mjs)
answers the client's first sign-in with N messages of S bytes as fast as they can go, then with a
sound sign-in reply; later sign-ins are answered at once. Measured: the client's resident memory
before and during the storm (its peak), and how long until a sound sign-in reply has taken effect
(the lobby shows with the signed-in user), from the end of the storm and from the reply that was
applied.

    bench/runtime/flood.py [--messages 100000] [--size 1000] [--bin build/release/bin/ludo]
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import Client, wait_until  # noqa: E402
from table_load import rss_mb  # noqa: E402


class FloodServer:
    def __init__(self, messages, size):
        self.proc = subprocess.Popen(
            ["node", os.path.join(ROOT, "bench", "runtime", "flood_server.mjs"),
             "--messages", str(messages), "--size", str(size)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.events = []
        threading.Thread(target=self._read, daemon=True).start()
        ready = wait_until(lambda: next((e for e in self.events if e.get("listening")), None), 20,
                           "the flood server")
        self.config_port, self.socket_port = ready["config"], ready["socket"]

    def _read(self):
        for line in self.proc.stdout:
            try:
                self.events.append(json.loads(line))
            except ValueError:
                print(f"[flood server] {line.rstrip()}", file=sys.stderr)

    def client_args(self):
        return ["--host", "127.0.0.1", "--config-port", str(self.config_port),
                "--socket-port", str(self.socket_port)]

    def first(self, pred):
        return next((e for e in self.events if pred(e)), None)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--messages", type=int, default=100000)
    ap.add_argument("--size", type=int, default=1000)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin", "ludo"))
    a = ap.parse_args()
    server = FloodServer(a.messages, a.size)
    try:
        with Client(server, binary=a.bin) as c:
            pid = c.proc.pid
            wait_until(lambda: c.screen() == "SplashScreen", 20, "the start-up screen")
            samples = []  # (time, MB)
            stop = threading.Event()

            def sample():
                while not stop.is_set():
                    samples.append((time.time() * 1000, rss_mb(pid)))
                    time.sleep(0.01)

            threading.Thread(target=sample, daemon=True).start()
            wait_until(lambda: server.first(lambda e: e.get("storm") == "start"), 30, "the storm")
            start = server.first(lambda e: e.get("storm") == "start")["at"]

            def signed_in():
                st = c.state()
                return (st.get("screen") == "Dashboard" and
                        st["GS"]["userinfo"]["ID"] == "f100d0000000000000000001")

            wait_until(signed_in, 120, "the sound sign-in to take effect", interval=0.01)
            done = time.time() * 1000
            wait_until(lambda: server.first(lambda e: e.get("storm") == "end"), 30, "the storm's end")
            time.sleep(1)
            stop.set()
            end = server.first(lambda e: e.get("storm") == "end")
            replies = [e for e in server.events if e.get("reply")]
            before = [mb for t, mb in samples if t < start]
            base = before[-1] if before else samples[0][1]
            peak = max(mb for t, mb in samples if t >= start)
            applied = max(e["at"] for e in replies if e["at"] <= done)
            drops = sum(1 for l in c.log_lines(0)["lines"] if "disconnect reason : inbox overflow"
                        in l["text"])
            print(f"storm of {a.messages} messages of {a.size} bytes ({end['sent']} written by the "
                  f"server); {drops} drop(s) of the connection for a full inbox")
            print(f"resident memory: {base:.1f} MB before, peak {peak:.1f} MB during "
                  f"(+{peak - base:.1f} MB)")
            print(f"sound sign-in reply in effect {done - end['at']:.0f} ms after the storm ended, "
                  f"{done - applied:.0f} ms after the reply that took effect was sent "
                  f"({len(replies)} replies sent)")
    finally:
        server.stop()


if __name__ == "__main__":
    main()
