"""Sign-in against the reference server: a new guest lands in the lobby with the name and coins the
server gave; a second launch on the same data signs in as the same user; a server restart while in
the lobby shows "Reconnecting.." and the client signs in again about 2 s after the reopen; a launch
whose stored account token is not the account's is refused with the server's message, and the
stored account stays as it was."""

import json
import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server  # noqa: E402

SEND = "<color=blue>Send : </color>"
TAIL = "<color=blue> event Name: </color>"


def sent(client, since=0):
    """The requests the client sent (from its traffic log lines), with their log sequence numbers."""
    out = []
    for line in client.log_lines(since)["lines"]:
        text = line["text"]
        if SEND in text and TAIL in text:
            body = text[text.index(SEND) + len(SEND):text.rindex(TAIL)]
            out.append((line["seq"], json.loads(body)))
    return out


def text_of(client, name):
    node = client.find(name=name)
    return node.get("text") if node else None


def users(server):
    return server.control("users")["users"]


def in_lobby_as(client, server):
    """Waits for the lobby and returns the server's record of the connected user it shows."""
    client.wait_screen("Dashboard", 60)
    client.wait(lambda c: any(u["connected"] for u in users(server)), 10, "a connected user")
    me = next(u for u in users(server) if u["connected"])
    client.wait(lambda c: text_of(c, "userName") == me["un"], 10, f"the name {me['un']!r}")
    client.wait(lambda c: text_of(c, "userChips") == str(me["coins"]), 10, "the coins")
    return me


def main():
    with Server() as server:
        with Client(server) as client:
            # A new user: the guest sign-up carries no id.
            first = in_lobby_as(client, server)
            signups = [r for _, r in sent(client) if r["en"] == "SP"]
            if not signups or signups[0]["data"]["_id"] != "" or signups[0]["data"]["ult"] != "guest":
                raise E2EError(f"first sign-up was not a new guest: {signups}")

            # A second launch signs in with the stored id, as the same user.
            client.restart()
            second = in_lobby_as(client, server)
            if second["_id"] != first["_id"]:
                raise E2EError(f"second launch signed in as {second['_id']}, not {first['_id']}")
            signups = [r for _, r in sent(client) if r["en"] == "SP"]
            if [s["data"]["_id"] for s in signups] != [first["_id"]]:
                raise E2EError(f"second launch sent {signups}")
            if len(users(server)) != 1:
                raise E2EError(f"the server made another user: {users(server)}")

            # The server goes away mid-lobby and comes back on the same ports and database.
            since = client.log_lines()["next"]
            server.restart()
            overlay = "Dont_Destroy_onload/LudoLoading"
            client.wait(lambda c: (c.find(path=overlay) or {}).get("shown")
                        and (c.find(path=overlay + "/text") or {}).get("text") == "Reconnecting..",
                        20, "the Reconnecting.. overlay")
            client.wait_log("RLR TRUE", 30, since)
            reopened = next(l["seq"] for l in client.log_lines(since)["lines"]
                            if "RLR TRUE" in l["text"])
            t0 = time.monotonic()
            client.wait(lambda c: any(r["en"] == "SP" for _, r in sent(c, reopened)), 10,
                        "the sign-up after the reopen")
            waited = time.monotonic() - t0
            again = [r for _, r in sent(client, reopened) if r["en"] == "SP"][0]["data"]
            if again["_id"] != first["_id"] or again["type"] != "signup":
                raise E2EError(f"re-login after the reopen was {again}")
            client.wait(lambda c: any(u["connected"] and u["_id"] == first["_id"]
                                      for u in users(server)), 10, "the user connected again")
            client.wait_screen("Dashboard", 10)
            client.wait(lambda c: not (c.find(path=overlay) or {}).get("shown"), 10,
                        "the overlay closed")
            print(f"signed in again {waited:.1f} s after the reopen was seen")
            if not all(s["data"].get("at") == "***" for s in signups):
                raise E2EError(f"a sign-in of the stored account carried no account token: {signups}")

            # Settings that name the account with a token that is not its own (copied ids).
            client.stop()
            prefs = os.path.join(client.data_dir, "prefs.db")
            with sqlite3.connect(prefs) as db:
                db.execute("UPDATE prefs SET sval = 'not-the-token' WHERE key = 'UAT'")
            client.start()
            client.wait(lambda c: (c.find(name="AlertPopUP") or {}).get("shown")
                        and (c.find(name="msgText") or {}).get("text", "").startswith(
                            "Sign-in refused"), 30, "the refusal in the alert")
            client.wait_screen("Login", 20)  # where the player chooses how to go on
            if shot := os.environ.get("LUDO_E2E_SHOT"):
                client.screenshot(shot)
            if any(u["connected"] for u in users(server)):
                raise E2EError(f"a refused sign-in connected a user: {users(server)}")
            client.stop()
            with sqlite3.connect(prefs) as db:
                kept = dict(db.execute("SELECT key, sval FROM prefs WHERE key IN "
                                       "('UID', 'ULT', 'UAT')").fetchall())
            if kept != {"UID": first["_id"], "ULT": "guest", "UAT": "not-the-token"}:
                raise E2EError(f"the refusal changed the stored account: {kept}")


if __name__ == "__main__":
    main()
