"""Two public games in a row against a bot, at the server's default timings, each ending with the
dice check on the result card: the client sent its own seed, saw the commitment and every roll,
and finds each roll of the revealed log derived from the secret. A tap on the mark opens the
roll panel; "LOBBY" leads to the second game."""

import json
import os
import sys
import time

from harness import Client, E2EError, Server, ROOT
from table_play import TableGame, tap_first_reachable

TIMING_KEYS = ("botWaitMs", "botDelayMs", "loadDelayMs", "startDelayMs", "moveStepMs",
               "moveSettleMs", "captureDelayMs", "passDelayMs", "icDelayMs", "turnTimeMs")


def default_timing(server):
    """The server's own default waits (read before any change: the control answers them all)."""
    answer = server.control("timing", {})
    return {k: answer[k] for k in TIMING_KEYS}


def play_to_result(game, timeout):
    """Rolls and moves like a player (the die, then the first marked token in reach) until the result."""
    c = game.client
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if game.result_shown():
            return
        st = c.state()
        t = st.get("table")
        gs = st["GS"]
        if t and st["screen"] == "LudoPlay" and t["ActivePlayer"] == game.seat:
            if t["gamePlaystep"] == "RollDice" and gs["runningSecond"] > 0.05:
                c.try_tap(path=c.find(name="Player1")["path"] + "/diceObject/Dice")
            elif t["gamePlaystep"] == "PlayerMovement":
                own = next(p for p in t["panels"] if p["SeatIndex"] == game.seat)
                if own["diceSprite"].startswith(own["tokenColor"] + "_dice_"):
                    movable = sorted((x for x in t["tokens"]
                                      if x["color"] == own["tokenColor"] and x["movement_able"]),
                                     key=lambda x: x["playerno"])
                    tap_first_reachable(c, movable)
        time.sleep(0.1)
    raise E2EError(f"no result within {timeout}s; server board {game.server_board()}")


def winner_message(game):
    """The "WD" of this game's table from the client's traffic log."""
    head = "<color=blue>RECEIVE :: </color>"
    for line in game.client.log_lines(0)["lines"]:
        text = line["text"]
        if head in text and '"WD"' in text:
            msg = json.loads(text[text.index(head) + len(head):])
            if msg["data"].get("tbid") == game.table_id:
                return msg
    return None


def close_advert(c):
    """An interstitial may cover the result card after a game; its close button comes later."""
    try:
        c.wait(lambda x: bool((x.find(name="SandboxAd") or {}).get("shown")), 4, "an advert")
    except E2EError:
        return
    c.wait(lambda x: x.try_tap("AdClose"), 30, "the advert's close button")
    c.wait(lambda x: not x.find(name="SandboxAd"), 10, "the advert to close")


def main():
    shots = os.path.join(ROOT, "docs", "screenshots")
    os.makedirs(shots, exist_ok=True)
    with Server() as server, Client(server) as client:
        timing = default_timing(server)
        for number in (1, 2):
            game = TableGame(server, client)
            game.sit_down(timing)
            bot = 2 - game.seat
            # Near the end (scores 76 each, the game to 86), so a few rolls decide it.
            game.place({game.seat: [20, 20, 20, 20], bot: [20, 20, 20, 20]}, win_score=86)
            play_to_result(game, 150)
            wd = client.wait(lambda x: winner_message(game), 20, "the winner message")["data"]
            log = wd["diceReveal"]["log"]
            assert log and all(e["derived"] for e in log), log
            want = f"Dice verified: {len(log)} rolls"
            client.wait(lambda x: x.find(name="DiceProofMarkText")["text"] == want, 10,
                        f"the mark {want!r}")
            mark = client.find(name="DiceProofMark")
            assert mark["scale"][0] == 1, mark
            close_advert(client)
            if number == 1:
                client.screenshot(os.path.join(shots, "table_dice_verified.png"))
            client.tap("DiceProofMark")
            client.wait(lambda x: x.find(name="DiceProofPanel")["scale"][0] == 1, 5,
                        "the roll panel")
            heads = [client.find(name=f"SeatHead{i}")["text"] for i in range(4)]
            counted = sum(int(h.split(": ")[1].split()[0]) for h in heads if h)
            assert counted == len(log), (heads, len(log))
            if number == 1:
                client.screenshot(os.path.join(shots, "table_dice_panel.png"))
            client.tap("DiceProofClose")
            client.wait(lambda x: x.find(name="DiceProofPanel")["scale"][0] == 0, 5,
                        "the roll panel to close")
            print(f"dice check game {number}: {want}; panel {heads}")
            client.tap(path=client.find(name="ResultScreen")["path"] + "/exittimrOutUser")
            client.wait_screen("Dashboard", 30)
    print("dice check e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"dice check e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
