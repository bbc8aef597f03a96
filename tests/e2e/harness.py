"""End-to-end harness: the reference server and headless clients driven through the automation port.

    with Server() as server, Client(server) as client:
        client.wait_screen("Dashboard")
        client.tap("OnlineMulitPlayer")
        server.control("dice", {"values": [6, 3]})

Paths come from the environment that CTest sets (LUDO_BIN, LUDO_SERVER_DIR, and LUDO_EMULATOR for a
cross build: the program that runs the client, qemu-aarch64 for the arm64 one); every process gets
free loopback ports and its own temporary folders, so tests run side by side.
"""

import json
import os
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LUDO_BIN = os.environ.get("LUDO_BIN", os.path.join(ROOT, "build", "debug", "bin", "ludo"))
SERVER_DIR = os.environ.get("LUDO_SERVER_DIR", os.path.join(ROOT, "server"))
EMULATOR = os.environ.get("LUDO_EMULATOR", "")


class E2EError(AssertionError):
    pass


# What the day's reward popup lays over the lobby while it is open: its veil, or where the node
# lies under them, its panel and buttons.
DAILY_VEIL = 'covered by "Canvas/DailyRewardPopup/'


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise E2EError(f"timed out after {timeout}s waiting for {what} (last: {last!r})")


def end_process(proc):
    """Asks a child process to end, and makes it end if it does not within 10 s."""
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def hold_locked(path):
    """Holds the SQLite file exclusively (as another program could) until close() of the
    connection this returns."""
    import sqlite3
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA locking_mode=EXCLUSIVE")
    db.execute("BEGIN EXCLUSIVE")
    # Under an exclusive lock a write makes the lock hold against readers too.
    db.execute("CREATE TABLE IF NOT EXISTS other (x)")
    return db


def shown(client, path):
    """The node at `path` is on screen at its full size (not opening or closing)."""
    node = client.find(path=path)
    return bool(node and node.get("shown") and node["scale"][0] == 1.0)


def text(client, path):
    node = client.find(path=path)
    return node.get("text") if node else None


def signed_in(client):
    """Waits for the lobby and the signed-in user; answers the user's id."""
    client.wait_screen("Dashboard", 60)
    return client.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")


def create_room(a):
    """A opens a two-seat private room as a player does; answers its code."""
    a.wait_screen("Dashboard", 60)
    a.wait(lambda c: c.try_tap(name="PlayWithFriends"), 20, "the friends button")
    a.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/popup"), 10, "friends")
    a.tap("twoPlayer")
    a.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/InvitePopup"), 10, "invite")
    code = text(a, "Canvas/PlayWithFriendsController/InvitePopup/joinCodeText")
    if not code or len(code) != 5:
        raise E2EError(f"the room's code is {code!r}")
    a.tap("createRoom")
    return code


def join_room(b, code):
    """B joins the room of `code`, typed in lower case (it is sent in upper case)."""
    b.wait_screen("Dashboard", 60)
    b.wait(lambda c: c.try_tap(name="PlayWithFriends"), 20, "the friends button (B)")
    b.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/popup"), 10, "friends (B)")
    b.tap("Join")
    b.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/JoinPopup"), 10, "join")
    b.type("joinCodeInput", code.lower())
    b.tap("joinRoom")


class _Output(threading.Thread):
    """Keeps the lines a child process prints, so a failing test can show them."""

    def __init__(self, stream, name):
        super().__init__(daemon=True)
        self.stream, self.name, self.lines = stream, name, []

    def run(self):
        for raw in iter(self.stream.readline, b""):
            self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def tail(self, n=60):
        return "\n".join(f"[{self.name}] {l}" for l in self.lines[-n:])


def make_certificates(folder):
    """A certificate authority of the test's own and a server certificate for 127.0.0.1 signed by
    it (openssl); returns the paths (ca, cert, key)."""
    def ssl_cmd(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    ssl_cmd("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Ludo e2e CA")
    ssl_cmd("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
    ssl_cmd("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf")
    return tuple(os.path.join(folder, n) for n in ("ca.pem", "server.pem", "server.key"))


class Server:
    """The reference game server with test control, on free ports and a temporary database.
    With `tls`, both ports speak TLS with a certificate made for the test (see make_certificates),
    and clients of this server use https and wss and trust its authority. It runs the sandbox
    (loopback only) unless `sandbox` is false; `host` is the address it listens on, and clients
    reach it there in clear (`--scheme http`) unless it speaks TLS."""

    def __init__(self, extra_args=(), tls=False, host="127.0.0.1", sandbox=True):
        self.dir = tempfile.mkdtemp(prefix="ludo-e2e-server-")
        self.host = host
        self.extra_args = ["--host", host] + (["--sandbox"] if sandbox else []) + list(extra_args)
        self.proc = None
        self.config_port = self.socket_port = None
        self.ca_file = None
        self.scheme = "http"
        if tls:
            self.ca_file, cert, key = make_certificates(self.dir)
            self.extra_args += ["--tls-cert", cert, "--tls-key", key]
            self.scheme = "https"

    def client_args(self):
        """How a client reaches this server."""
        args = ["--host", self.host, "--config-port", str(self.config_port),
                "--socket-port", str(self.socket_port)]
        if self.ca_file:
            args += ["--scheme", "https", "--ca-file", self.ca_file]
        else:
            args += ["--scheme", "http"]
        return args

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        if exc[0] is not None and self.proc:
            print(self.out.tail(), file=sys.stderr)
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, config_port=0, socket_port=0):
        args = ["node", os.path.join(SERVER_DIR, "main.js"), "--test-control",
                "--config-port", str(config_port), "--socket-port", str(socket_port),
                "--db", os.path.join(self.dir, "server.db")] + self.extra_args
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.out = _Output(self.proc.stdout, "server")
        self.out.start()

        def listening():
            for line in self.out.lines:
                m = re.search(r"listening: config https?://[^:]+:(\d+)/.*socket wss?://[^:]+:(\d+)/",
                              line)
                if m:
                    return int(m.group(1)), int(m.group(2))
            if self.proc.poll() is not None:
                raise E2EError("server exited:\n" + self.out.tail())
            return None

        self.config_port, self.socket_port = wait_until(listening, 20, "the server to listen")

    def stop(self):
        end_process(self.proc)

    def restart(self):
        """Stops the server and starts it again on the same ports and database."""
        ports = (self.config_port, self.socket_port)
        self.stop()
        self.start(*ports)

    def http(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        # Test control answers loopback only: a server on every address is asked there.
        host = "127.0.0.1" if self.host in ("0.0.0.0", "::") else self.host
        req = urllib.request.Request(f"{self.scheme}://{host}:{self.config_port}{path}",
                                     data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        context = ssl.create_default_context(cafile=self.ca_file) if self.ca_file else None
        with urllib.request.urlopen(req, timeout=10, context=context) as r:
            text = r.read().decode()
            return json.loads(text) if text.strip() else None

    def control(self, name, body=None):
        """POST /test/<name> with a JSON body (see server/README.md for the operations)."""
        return self.http("POST", "/test/" + name, body or {})


class Client:
    """A headless `ludo` with its automation port; `manual_clock` makes time move only by step()."""

    def __init__(self, server=None, manual_clock=False, args=(), data_dir=None, binary=None,
                 display=None):
        self.server = server
        self.manual_clock = manual_clock
        self.args = list(args)
        # Benchmarks run another build, or a real window on an X display, instead of headless.
        self.binary = binary or LUDO_BIN
        self.display = display
        self.own_dir = data_dir is None
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="ludo-e2e-client-")
        self.proc = None
        self.sock = None
        self.next_id = 0

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        if exc[0] is not None and self.proc:
            print(self.out.tail(120), file=sys.stderr)
        self.stop()
        try:
            if exc[0] is None:
                self.check_records()
        finally:
            if self.own_dir:
                shutil.rmtree(self.data_dir, ignore_errors=True)

    def check_records(self):
        """Both dice checkers, the client's own (`ludo --verify`) and the outside one that shares
        no code with it (server/tools/verify-record.mjs), give the same verdict on every game
        record this client kept. Answers the verdicts by record file."""
        folder = os.path.join(self.data_dir, "dice-records")
        if self.binary != LUDO_BIN or not os.path.isdir(folder):
            return {}
        verdicts = {}
        outside = os.path.join(SERVER_DIR, "tools", "verify-record.mjs")
        for name in sorted(n for n in os.listdir(folder) if n.endswith(".jsonl")):
            path = os.path.join(folder, name)
            mine = subprocess.run([self.binary, "--verify", path], capture_output=True, text=True)
            theirs = subprocess.run(["node", outside, path], capture_output=True, text=True)
            if (mine.stdout, mine.returncode) != (theirs.stdout, theirs.returncode):
                raise E2EError(f"the dice checkers disagree on {name}: client {mine.stdout!r} "
                               f"(exit {mine.returncode}), outside {theirs.stdout!r} "
                               f"(exit {theirs.returncode})")
            verdicts[name] = mine.stdout.strip()
        if verdicts:
            print(f"dice records: both checkers agree on {len(verdicts)}: "
                  + "; ".join(sorted(set(verdicts.values()))))
        return verdicts

    def start(self):
        self.port = free_port()
        args = [self.binary, "--automation", str(self.port), "--data", self.data_dir]
        if EMULATOR:
            args.insert(0, EMULATOR)
        env = dict(os.environ)
        if self.display:
            env["DISPLAY"] = self.display
        else:
            args.append("--headless")
        if self.manual_clock:
            args.append("--manual-clock")
        if self.server:
            args += self.server.client_args()
        args += self.args
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.out = _Output(self.proc.stdout, "client")
        self.out.start()

        def connected():
            if self.proc.poll() is not None:
                raise E2EError("client exited:\n" + self.out.tail())
            try:
                self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=30)
                self.reader = self.sock.makefile("rb")
                return True
            except OSError:
                return False

        wait_until(connected, 20, "the automation port")

    def stop(self):
        if self.sock:
            self.sock.close()
            self.sock = None
        end_process(self.proc)

    def restart(self):
        """Stops the client and starts it again on the same data folder (stored settings)."""
        self.stop()
        self.start()

    def kill(self):
        """Kills the client at once, with no chance to save or close anything; start() brings it
        back on the same data folder."""
        if self.sock:
            self.sock.close()
            self.sock = None
        self.proc.kill()
        self.proc.wait()

    # --- the automation protocol

    def request(self, op, **fields):
        self.next_id += 1
        msg = {"id": self.next_id, "op": op, **fields}
        self.sock.sendall((json.dumps(msg) + "\n").encode())
        while True:
            line = self.reader.readline()
            if not line:
                raise E2EError(f"automation port closed during {op}:\n" + self.out.tail())
            answer = json.loads(line)
            if answer.get("id") == self.next_id:
                return answer

    def ok(self, op, **fields):
        answer = self.request(op, **fields)
        if not answer.get("ok"):
            raise E2EError(f"{op} {fields} failed: {answer.get('error')}")
        return answer

    def screen(self):
        return self.ok("screen").get("screen")

    def state(self):
        return self.ok("state").get("state")

    def find(self, name=None, path=None):
        answer = self.request("find", **({"path": path} if path else {"name": name}))
        return answer.get("node") if answer.get("ok") else None

    def _tap(self, fields):
        """A tap; where the day's reward popup (which opens by itself at the first lobby of a day)
        lies over the node, it is closed as a player closes it, and the tap made again."""
        answer = self.request("tap", **fields)
        deadline = time.monotonic() + 5
        closing = False
        while (not answer.get("ok") and DAILY_VEIL in (answer.get("error") or "")
               and time.monotonic() < deadline):
            # One tap closes it (another would start its closing again); its veil goes after.
            if not closing:
                closing = self.request("tap", name="CloseDailyReward").get("ok", False)
            if self.manual_clock:
                self.step(6)  # the popup's time moves only by steps
            else:
                time.sleep(0.1)
            answer = self.request("tap", **fields)
        return answer

    def tap(self, name=None, path=None):
        fields = {"path": path} if path else {"name": name}
        answer = self._tap(fields)
        if not answer.get("ok"):
            raise E2EError(f"tap {fields} failed: {answer.get('error')}")
        return answer

    def try_tap(self, name=None, path=None):
        return self._tap({"path": path} if path else {"name": name}).get("ok", False)

    def long_press(self, name=None, path=None):
        """A finger held on the node until it counts as a long press."""
        return self.ok("longpress", **({"path": path} if path else {"name": name}))

    def type(self, name, text):
        return self.ok("type", name=name, text=text)

    def step(self, frames=1, dt=1 / 60):
        return self.ok("step", frames=frames, dt=dt)

    def screenshot(self, path):
        return self.ok("screenshot", file=os.path.abspath(path))

    def log_lines(self, since=0):
        return self.ok("log", since=since)

    def wait(self, predicate, timeout=20, what="a condition"):
        """Polls (stepping frames when the clock is manual) until predicate(client) is true."""
        def check():
            if self.manual_clock:
                self.step(6)
            return predicate(self)
        return wait_until(check, timeout, what)

    def wait_screen(self, name, timeout=30):
        return self.wait(lambda c: c.screen() == name, timeout, f"screen {name}")

    def wait_log(self, fragment, timeout=20, since=0):
        def seen(c):
            return any(fragment in l["text"] for l in c.log_lines(since)["lines"])
        return self.wait(seen, timeout, f"log line {fragment!r}")
