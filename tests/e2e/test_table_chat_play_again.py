"""Two friends in a private room, at the server's default timings: each sends a preset (a phrase,
then a drawn face) and sees the other's bubble beside the sender's panel; a long press on the
other's panel mutes it (the next phrase shows no bubble there); the first game ends, both tap
"PlayAgain" (the first sees who it waits for) and a second game at a new table plays to its
end."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (Client, E2EError, Server, create_room, join_room, shown, signed_in,  # noqa: E402
                     text)


def private_tables(server, uid):
    return [t for t in server.control("tables")["tables"]
            if t["kind"] == "private" and any(s["uid"] == uid and not s["left"] for s in t["seats"])]


def bubble_of(client):
    """The shown bubbles of the table screen: {panel name: (text, face sprite)}."""
    out = {}
    for k in range(1, 5):
        base = f"UI/AllPlayer/Player{k}/ChatBubble"
        if shown(client, base):
            face = client.find(path=base + "/ChatFace") or {}
            face_sprite = face.get("sprite", "") if face.get("scale", [0])[0] == 1 else ""
            out[f"Player{k}"] = (text(client, base + "/ChatText"), face_sprite)
    return out


def seat_of(table, uid):
    return next(s["si"] for s in table["seats"] if s["uid"] == uid)


def roll_when_due(server, table, client, si, what):
    def due():
        for t in server.control("tables")["tables"]:
            turn = t["_id"] == table["_id"] and t["turn"]
            if turn and turn["si"] == si and turn["stage"] == "roll":
                return True
        return False

    client.wait(lambda c: due(), 60, what)
    die = client.find(name="Player1")["path"] + "/diceObject/Dice"
    client.wait(lambda c: c.try_tap(path=die), 20, f"the die to be pressable ({what})")


def play_to_end(server, table, first, first_uid, second, second_uid):
    """`first` has the turn: the other player's tokens go three home and one a step before, in
    time for the turn start that shows them; `first` rolls a 2 (its only choice moves by itself),
    then `second` a 1, which ends the game as the rules play it."""
    server.control("tokens", {"tbid": table["_id"], "si": seat_of(table, second_uid),
                              "positions": [57, 57, 57, 56], "winScore": 1000})
    server.control("dice", {"values": [2, 1], "tbid": table["_id"]})
    roll_when_due(server, table, first, seat_of(table, first_uid), "the first player's roll")
    roll_when_due(server, table, second, seat_of(table, second_uid), "the winning roll")
    for c in (first, second):
        c.wait(lambda x: shown(x, x.find(name="ResultScreen")["path"]), 40, "the result")


def tap_play_again(client):
    """The card's "PlayAgain", as a finger reaches it: the game's end may show an advert first."""
    again = client.find(name="ResultScreen")["path"] + "/PlayAgain"

    def tap(c):
        c.try_tap(name="AdClose")
        return c.try_tap(path=again)

    client.wait(tap, 30, "the card's play again")


def main():
    shots = os.environ.get("LUDO_SCREENSHOTS") or tempfile.mkdtemp(prefix="ludo-chat-shots-")
    with Server() as server, Client(server) as a, Client(server) as b:
        ua, ub = signed_in(a), signed_in(b)
        code = create_room(a)
        a.wait(lambda c: private_tables(server, ua), 20, f"private table {code}")
        join_room(b, code)
        for c in (a, b):
            c.wait_screen("LudoPlay", 40)
        table = a.wait(lambda c: next((t for t in private_tables(server, ua)
                                       if t["turn"]), None), 40, "the first turn")

        # A phrase from A: both show it beside A's panel (A's own panel is A's "Player1"), once
        # the entry fees' coins have flown to the prize.
        time.sleep(3)
        a.wait(lambda c: c.try_tap(name="ChatButton"), 20, "the chat button")
        a.wait(lambda c: shown(c, "UI/ChatPanel"), 5, "the chat panel")
        a.screenshot(os.path.join(shots, "table_chat_panel.png"))
        a.tap(path="UI/ChatPanel/ChatPhrase0")
        a.wait(lambda c: bubble_of(c).get("Player1", (None,))[0] == "Good luck!", 10,
               "A's own bubble")
        seen_by_b = b.wait(lambda c: {k: v for k, v in bubble_of(c).items() if v[0] == "Good luck!"},
                           10, "A's bubble on B's screen")
        assert "Player1" not in seen_by_b, seen_by_b  # beside A's panel, not B's own
        b.screenshot(os.path.join(shots, "table_chat_bubble.png"))
        # A reaction from B: a drawn face beside B's panel on A's screen.
        b.wait(lambda c: c.try_tap(name="ChatButton"), 20, "the chat button (B)")
        b.wait(lambda c: shown(c, "UI/ChatPanel"), 5, "the chat panel (B)")
        b.tap(path="UI/ChatPanel/Reaction5")
        faces = a.wait(lambda c: {k: v for k, v in bubble_of(c).items()
                                  if v[1] == "table_face_hearts"}, 10, "B's face on A's screen")
        assert "Player1" not in faces, faces
        # Bubbles go after a while.
        a.wait(lambda c: not bubble_of(c), 6, "the bubbles to go")
        # A holds B's panel: B's next phrase reaches B's own screen (the server relayed it) but
        # shows no bubble on A's, which marks B's panel as muted.
        b_panel = f"UI/AllPlayer/{next(iter(faces))}"
        a.long_press(path=b_panel)
        assert shown(a, b_panel + "/MutedMark"), "no muted mark on B's panel"
        b.wait(lambda c: c.try_tap(name="ChatButton"), 20, "the chat button (B, again)")
        b.wait(lambda c: shown(c, "UI/ChatPanel"), 5, "the chat panel (B, again)")
        b.tap(path="UI/ChatPanel/ChatPhrase1")
        b.wait(lambda c: bubble_of(c).get("Player1", (None,))[0] == "Well played!", 10,
               "B's own bubble")
        time.sleep(1)
        assert not bubble_of(a), f"a muted seat's bubble on A's screen: {bubble_of(a)}"
        a.screenshot(os.path.join(shots, "table_muted_seat.png"))

        play_to_end(server, table, a, ua, b, ub)
        # Play again: A taps first and sees who it waits for; then B, and both sit down again.
        tap_play_again(a)
        wait = a.find(name="ResultScreen")["path"] + "/PlayAgainWait"
        a.wait(lambda c: shown(c, wait) and "deciding" in (text(c, wait + "/PlayAgainText") or ""),
               10, "A waiting for B")
        a.screenshot(os.path.join(shots, "table_play_again_wait.png"))
        b.wait(lambda c: "ready" in (text(c, c.find(name="ResultScreen")["path"] +
                                          "/PlayAgainWait/PlayAgainText") or ""),
               10, "B told that A is ready")
        tap_play_again(b)
        second = a.wait(lambda c: next((t for t in private_tables(server, ua)
                                        if t["_id"] != table["_id"] and t["turn"]), None),
                        40, "the second game's first turn")
        assert {s["uid"] for s in second["seats"] if not s["left"]} == {ua, ub}, second
        for c in (a, b):
            c.wait(lambda x: not shown(x, x.find(name="ResultScreen")["path"]), 30,
                   "the new table screen")
        play_to_end(server, second, a, ua, b, ub)
        rank_a = text(a, a.find(name="ResultScreen")["path"] + "/RankPlayer1")
        print(f"chat and play again: two games, code {code} then {second.get('code')}, "
              f"second won by {rank_a}")
    print("table chat and play again e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table chat and play again e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
