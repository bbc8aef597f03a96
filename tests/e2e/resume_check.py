"""What a player can check after a game that outlived its server process: the dice (every roll the
client was shown is in the revealed log under the commitment it was shown first, and every derived
roll follows from the revealed secret) and the money (the fee taken once, the prize paid once)."""

import hashlib
import hmac
import json
import socket
import threading

from harness import E2EError

HEAD = "<color=blue>RECEIVE :: </color>"
FACES = {"normal": [1, 2, 3, 4, 5, 6], "evenRoll": [2, 4, 6], "oddRoll": [1, 3, 5],
         "highRoll": [4, 5, 6], "lowRoll": [1, 2, 3]}


def received(client):
    """Every message the client logged as received, in order."""
    out = []
    for line in client.log_lines(0)["lines"]:
        text = line["text"]
        if HEAD in text:
            out.append(json.loads(text[text.index(HEAD) + len(HEAD):]))
    return out


def derive(secret, table_id, seeds, n, roll_type):
    faces = FACES[roll_type]
    limit = 256 - 256 % len(faces)
    tid = table_id.encode()
    block = 0
    while True:
        msg = bytes([1, len(tid)]) + tid + b"".join(seeds) + n.to_bytes(4, "big") + block.to_bytes(4, "big")
        for b in hmac.new(secret, msg, hashlib.sha256).digest():
            if b < limit:
                return faces[b % len(faces)]
        block += 1


def check_dice(client):
    """The rolls the client was shown, checked against the result's reveal; answers how many."""
    msgs = received(client)
    commits = {m["data"]["diceCommit"] for m in msgs if "diceCommit" in m.get("data", {})}
    wd = next(m["data"] for m in reversed(msgs) if m["en"] == "WD")
    reveal = wd["diceReveal"]
    secret = bytes.fromhex(reveal["secret"])
    if commits != {hashlib.sha256(secret).hexdigest()}:
        raise E2EError(f"commitments shown {commits}, secret's {hashlib.sha256(secret).hexdigest()}")
    seeds_msg = next(m["data"] for m in reversed(msgs) if "diceSeeds" in m.get("data", {}))
    seeds = [bytes.fromhex(s) if s else bytes(16) for s in seeds_msg["diceSeeds"]]
    log = reveal["log"]
    if [e["n"] for e in log] != list(range(len(log))):
        raise E2EError("the roll log has gaps")
    for e in log:
        if e["derived"] and derive(secret, wd["tbid"], seeds, e["n"], e["rollType"]) != e["diceValue"]:
            raise E2EError(f"roll {e['n']} does not follow from the secret")
    shown = [m["data"] for m in msgs if m["en"] == "RC"]
    for rc in shown:
        if log[rc["rn"]]["diceValue"] != rc["diceValue"]:
            raise E2EError(f"roll {rc['rn']} was shown as {rc['diceValue']}, revealed as "
                           f"{log[rc['rn']]['diceValue']}")
    if any(m["en"] == "RJTN" for m in msgs):
        raise E2EError("the client was sent to the lobby (RJTN)")
    return len(shown)


class Balancer(threading.Thread):
    """A TCP balancer on loopback in front of server processes: each new connection goes to the
    first backend that accepts it, so when a process dies its players reconnect to the next."""

    def __init__(self, backends):
        super().__init__(daemon=True)
        self.backends = backends  # socket ports, in order of preference
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]

    def run(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        for port in self.backends:
            try:
                upstream = socket.create_connection(("127.0.0.1", port), timeout=2)
                break
            except OSError:
                continue
        else:
            conn.close()
            return
        upstream.settimeout(None)

        def pipe(a, b):
            try:
                while True:
                    data = a.recv(65536)
                    if not data:
                        break
                    b.sendall(data)
            except OSError:
                pass
            for s in (a, b):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        threading.Thread(target=pipe, args=(upstream, conn), daemon=True).start()
        pipe(conn, upstream)

    def close(self):
        self.listener.close()
