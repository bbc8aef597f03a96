"""A name of one's own at another's table, at the server's default timings: a player chooses a
name in the profile ("EDITPROFILE"), then opens a private room; the friend who joins it sees the
new name on the player's panel, and the player sees it on their own."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (Client, E2EError, Server, create_room, join_room, shown, signed_in,  # noqa: E402
                     text)

NAME = "Mira 7"


def user(server, uid):
    return next(u for u in server.control("users")["users"] if u["_id"] == uid)


def choose_name(client, server, uid):
    client.wait(lambda c: c.try_tap(name="Profile"), 10, "the avatar")
    client.wait(lambda c: c.try_tap(name="EditName"), 10, "the edit button")
    client.wait(lambda c: (n := c.find(name="EditProfile")) and n["scale"][0] == 1, 5,
                "the name popup")
    client.type("NameInput", NAME)
    client.wait(lambda c: c.try_tap(name="SaveName"), 10, "the save button")
    client.wait(lambda c: (c.find(name="EditStatus") or {}).get("text") == "Saved.", 15,
                "the saved name")
    assert user(server, uid)["un"] == NAME, user(server, uid)
    client.wait(lambda c: c.try_tap(name="CloseEdit"), 10, "the popup's close")
    client.wait(lambda c: c.find(name="EditProfile")["scale"][0] == 0, 5, "the popup to close")
    client.wait(lambda c: c.try_tap(name="CloseScreen"), 10, "the profile's close")


def panel_names(client):
    """The names on the table's panels: {panel name: text}."""
    out = {}
    for k in range(1, 5):
        base = f"UI/AllPlayer/Player{k}"
        if shown(client, base):
            out[f"Player{k}"] = text(client, base + "/playerName")
    return out


def main():
    shots = os.environ.get("LUDO_SCREENSHOTS") or tempfile.mkdtemp(prefix="ludo-name-shots-")
    with Server() as server, Client(server) as a, Client(server) as b:
        ua, ub = signed_in(a), signed_in(b)
        before = user(server, ua)["un"]
        assert before != NAME, before
        choose_name(a, server, ua)

        code = create_room(a)
        join_room(b, code)
        for c in (a, b):
            c.wait_screen("LudoPlay", 40)

        # B sees the chosen name beside the other panel, never the old one; A on its own.
        seen = b.wait(lambda c: {k: v for k, v in panel_names(c).items() if v == NAME}, 30,
                      f"{NAME!r} on B's screen")
        assert "Player1" not in seen, seen  # B's own panel is B's "Player1"
        assert before not in panel_names(b).values(), panel_names(b)
        a.wait(lambda c: panel_names(c).get("Player1") == NAME, 30, "the name on A's own panel")
        b.screenshot(os.path.join(shots, "table_chosen_name.png"))
        print(f"profile name: {before!r} -> {NAME!r}, seen by the friend at room {code}")
    print("profile name e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"profile name e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
