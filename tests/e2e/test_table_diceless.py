"""A dice-less two-seat game against a bot, chosen in the lobby ("DiceLess", then "1vs1") and played
to its result through taps only: the number strip holds the table's sequence, every turn start
marks its value, the client's tokens equal the server's at every turn start, and a dropped
connection brings the table back on the dice-less screen. Then a second dice-less game."""

import os
import sys

from harness import Client, E2EError, Server, ROOT
from table_play import TableGame

# The first values of the table's sequence (queued before the table opens, so its sequence
# starts with them). Turn 1, the player: 1 (a choice: token 2); turn 2, the bot: 2; turn 3, the
# player: 2 (a choice: token 1 captures the bot's token 1, another turn); turn 4, the player: 4
# (a choice: token 2 home, another turn); turn 5, the player: 1 (token 1 alone: moved without a
# tap; the score reaches 247).
VALUES = [1, 2, 2, 4, 1]


def strip(client):
    """The values of the number strip, and the look of each entry: 'T' its ring runs (the
    current value), 'd' dimmed (used), '.' neither."""
    cells = (client.state().get("table") or {}).get("numberStrip") or []
    look = "".join("T" if c["timing"] else "d" if c["dimmed"] else "." for c in cells)
    return [c["value"] for c in cells], look


def main():
    shots = os.path.join(ROOT, "docs", "screenshots")
    os.makedirs(shots, exist_ok=True)
    with Server() as server, Client(server) as client:
        game = TableGame(server, client, diceless=True)
        server.control("dice", {"values": VALUES, "clear": True})
        game.sit_down(on_choice=lambda: client.screenshot(
            os.path.join(shots, "lobby_diceless_choice.png")))
        bot = 2 - game.seat
        assert game.seat == 0, game.seat
        game.place({game.seat: [27, 52, 57, 57], bot: [3, 14, 1, 1]}, win_score=247)
        table = game.table()
        assert table["gameType"] == "diceLess", table
        sequence = table["sequence"]
        assert sequence[:len(VALUES)] == VALUES, sequence[:10]
        assert not client.find(path=client.find(name="Player1")["path"] + "/diceObject")["scale"][0]
        choices = {1: 2, 3: 1, 4: 2}  # turn start -> the token the player taps
        tapped = {}
        marks = {}

        def choose(movable):
            want = choices.get(game.turn_starts)
            if want is None:
                raise E2EError(f"a choice at turn start {game.turn_starts}: {movable}")
            tapped[game.turn_starts] = want
            return next(m for m in movable if m["playerno"] == want)

        def turn_marked(n):
            """Turn start n has been applied and compared; its strip entry is marked."""
            def check():
                if game.turn_starts < n or game.compared < n:
                    return False
                marks.setdefault(n, strip(client)[1][:6])
                return True
            return check

        # Turn 1: the strip and the board. The strip's panel is open from the start.
        game.play_until(turn_marked(1), 60, choose)
        # The strip holds the whole sequence once its entries are made: one every 0.02 s and at
        # most one a frame, so 300 take 10 s at 60 frames a second and longer on a slow machine.
        client.wait(lambda x: strip(x)[0] == [str(v) for v in sequence], 90,
                    "the strip filled with the table's sequence")
        assert client.find(name="numberSequencePanel")["scale"][0] == 1
        game.play_until(turn_marked(2), 60, choose)
        client.screenshot(os.path.join(shots, "table_diceless_strip.png"))

        # The drop at the player's turn 3, before its move: the table comes back on the
        # dice-less screen, the move by the current value is offered again.
        def own_move_waits():
            t = game.table()
            return (game.turn_starts == 3 and game.compared == 3 and t["turn"] and
                    t["turn"]["si"] == game.seat and t["turn"]["stage"] == "move" and
                    t["sequenceIndex"] == 2)
        game.play_until(own_move_waits, 60,
                        lambda movable: None if game.turn_starts == 3 else choose(movable))
        server.control("disconnect", {"uid": game.uid, "mode": "drop"})
        game.play_until(lambda: len(game.rejoins) == 1, 60, choose)
        assert game.rejoins == [False], game.rejoins
        assert client.screen() == "LudoPlayDiceLess"
        client.wait(lambda x: strip(x)[0] == [str(v) for v in sequence], 90,
                    "the strip filled again after the rejoin")

        game.play_until(game.result_shown, 90, choose)
        rank, entry = game.check_result()
        assert rank == 1 and entry["score"] == "247", entry
        assert tapped == choices, tapped
        assert game.captures_seen() == 1, "the capture was not announced"
        assert game.compared == game.turn_starts >= 5, (game.compared, game.turn_starts)
        assert marks[1] == "T.....", marks
        assert marks[2] == "dT....", marks
        sent = [l["text"] for l in client.log_lines(0)["lines"] if "Send : " in l["text"]]
        assert not any('"en":"RC"' in l for l in sent), "a dice-less game rolls no die"
        assert any('"gameType":"diceLess"' in l and "PLAY_GAME" in l for l in sent)
        # The interstitial after a game closes once its close button comes.
        client.wait(lambda x: x.try_tap("AdClose"), 30, "the interstitial's close button")
        client.wait(lambda x: not x.find(name="SandboxAd"), 10, "the interstitial to close")
        client.screenshot(os.path.join(shots, "table_diceless_result.png"))
        first = (game.turn_starts, game.compared, entry["prize"])

        # A second dice-less game from the lobby: the last token one step from home.
        client.tap(path=client.find(name="ResultScreen")["path"] + "/exittimrOutUser")
        second = TableGame(server, client, diceless=True)
        second.log_cursor = client.log_lines(game.log_cursor)["next"]  # the first game's lines
        server.control("dice", {"values": [1], "clear": True})
        second.sit_down()
        second.place({second.seat: [57, 57, 57, 56], 2 - second.seat: [1, 1, 1, 1]},
                     win_score=1000)
        second.play_until(second.result_shown, 60)
        rank2, entry2 = second.check_result()
        assert rank2 == 1, entry2
        assert second.compared == second.turn_starts >= 1
        print(f"table dice-less: {first[0]} turn starts, {first[1]} boards compared, 1 rejoin, "
              f"rank {rank}, score {entry['score']}, prize {first[2]}; second game rank {rank2}")
    print("table dice-less e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table dice-less e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
