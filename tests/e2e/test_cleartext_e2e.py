"""A server reached in clear at an address that is not this device's: the client still signs up a
new guest (no credential goes with that), but on its next launch it does not send the account
token it stored: the sign-in is not sent, its log says why and the player sees the alert. The
server runs as a deployment does, without the sandbox and with its keys configured. Skipped on a
machine with no address but loopback."""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server  # noqa: E402

ALERT = ("This server is reached without encryption, so the game does not send your sign-in or "
         "purchases to it.")


def outside_address():
    """An IPv4 address of this machine that is not loopback, or None."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("192.0.2.1", 9))  # no packet is sent: only the route is looked up
            address = s.getsockname()[0]
        except OSError:
            return None
    return None if address.startswith("127.") else address


def public_key_pem():
    private = subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519"], check=True,
                             capture_output=True).stdout
    return subprocess.run(["openssl", "pkey", "-pubout"], input=private, check=True,
                          capture_output=True).stdout.decode()


def production_config(folder):
    path = os.path.join(folder, "production.json")
    with open(path, "w") as f:
        json.dump({"shop": {"storePublicKey": public_key_pem(), "adsPublicKey": public_key_pem()},
                   "identity": {"audience": "web-client.apps.example",
                                "jwksUrl": "https://keys.example/oauth2/v3/certs"}}, f)
    return path


def logged(c, fragment):
    return any(fragment in line["text"] for line in c.log_lines(0)["lines"])


def main():
    address = outside_address()
    if not address:
        print("cleartext e2e: skipped, this machine has no address but loopback")
        sys.exit(77)
    shots = os.environ.get("LUDO_SCREENSHOTS") or tempfile.mkdtemp(prefix="ludo-cleartext-shots-")
    folder = tempfile.mkdtemp(prefix="ludo-cleartext-")
    try:
        run(address, production_config(folder), shots)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"cleartext e2e: 1 passed, 0 failed (server at {address}, screenshot in {shots})")


def run(address, config, shots):
    with Server(["--config", config], host="0.0.0.0", sandbox=False) as server:
        with Client(server, args=["--host", address]) as c:
            c.wait_screen("Dashboard", 60)
            c.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the new guest")
            users = server.control("users")["users"]
            if len(users) != 1:
                raise E2EError(f"expected one new guest, the server has {users}")

            # The next launch holds the account token: it does not go out in clear.
            c.restart()
            c.wait(lambda c: logged(c, '"SP" not sent: it carries the account token, and '
                                       f"{address} is reached without encryption (ws)"),
                   30, "the refused sign-in's log line")
            c.wait(lambda c: c.find(name="AlertPopUP")["scale"][0] == 1, 10, "the alert")
            text = c.find(name="msgText").get("text")
            if text != ALERT:
                raise E2EError(f"the alert says {text!r}")
            c.screenshot(os.path.join(shots, "cleartext_alert.png"))
            if any(u["connected"] for u in server.control("users")["users"]):
                raise E2EError("the client signed in over cleartext")


if __name__ == "__main__":
    main()
