"""Sign-in against the reference server: a new guest lands in the lobby with the name and coins the
server gave; a second launch on the same data signs in as the same user, also when another program
holds the settings file locked at the start (the client answers all along, says what it waits for,
and signs the stored account in once the file is free); a server restart while in
the lobby shows "Reconnecting.." and the client signs in again about 2 s after the reopen; a launch
whose stored account token is not the account's is refused with the server's message, and the
stored account stays as it was."""

import json
import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server, hold_locked  # noqa: E402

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


LOCK_SECONDS = 4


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

            # Another program holds the settings file locked when the game starts: the window
            # answers all along and says what it waits for, and the stored account signs in once
            # the file is free (no new guest over it).
            client.stop()
            held = hold_locked(os.path.join(client.data_dir, "prefs.db"))
            client.start()
            longest, t0 = 0.0, time.monotonic()
            while time.monotonic() - t0 < LOCK_SECONDS:
                asked = time.monotonic()
                shown = client.screen()
                longest = max(longest, time.monotonic() - asked)
                if shown != "StoredSettingsWait":
                    raise E2EError(f"the {shown} screen showed while the settings were locked")
                time.sleep(0.05)
            if not text_of(client, "SettingsWaitTitle").startswith("Reading your account"):
                raise E2EError(f"the wait said {text_of(client, 'SettingsWaitTitle')!r}")
            held.close()
            after_lock = in_lobby_as(client, server)
            if after_lock["_id"] != first["_id"] or len(users(server)) != 1:
                raise E2EError(f"after the lock the client signed in as {after_lock['_id']} "
                               f"({len(users(server))} users)")
            print(f"settings locked {LOCK_SECONDS} s: the longest answer took "
                  f"{longest * 1000:.0f} ms")
            if longest > 1.0:
                raise E2EError(f"the client took {longest:.2f} s to answer while locked")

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
