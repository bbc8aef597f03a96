"""A public game against a bot that loses its connection mid-game (the server drops the socket)
and later goes to the background and comes back: after each rejoin the client's board is the
server's, and the game goes on to its end."""

import sys
import time

from harness import Client, E2EError, Server
from table_play import TableGame


def main():
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down()  # fast timings: the rejoins are the subject here, not the pace
        assert game.seat == 0, game.seat
        bot = 2
        # The game of the public-game scenario: player 1 (token 2), bot 2, player 2 (token 1
        # captures), player 4 (token 2 home), player 1 (the end at 247).
        game.place({game.seat: [27, 52, 57, 57], bot: [3, 14, 1, 1]}, win_score=247)
        game.queue_dice([1, 2, 2, 4, 1])
        choices = {1: 2, 3: 1, 4: 2}

        def choose(movable):
            want = choices.get(game.turn_starts)
            return next((m for m in movable if m["playerno"] == want), movable[0])

        def own_roll_waits(turn_start):
            def check():
                t = game.table()
                return (game.turn_starts == turn_start and game.compared == turn_start and
                        t["turn"] and t["turn"]["si"] == game.seat and
                        t["turn"]["stage"] == "roll")
            return check

        # The drop: at the player's third turn, before the roll.
        game.play_until(own_roll_waits(3), 60, choose)
        server.control("disconnect", {"uid": game.uid, "mode": "drop"})
        game.play_until(lambda: len(game.rejoins) == 1, 60, choose)
        assert game.rejoins == [False], game.rejoins  # rebuilt after the new sign-in
        assert client.screen() == "LudoPlay"

        # The background: at the player's fourth turn, before the roll.
        game.play_until(own_roll_waits(4), 60, choose)
        client.ok("pause")
        time.sleep(0.3)
        client.ok("resume")
        game.play_until(lambda: len(game.rejoins) == 2, 30, choose)
        assert game.rejoins == [False, True], game.rejoins  # brought up to date on screen
        assert not client.state()["GS"]["isAppPause"]

        game.play_until(game.result_shown, 90, choose)
        rank, entry = game.check_result()
        assert rank == 1 and entry["score"] == "247", entry
        print(f"table rejoin: {game.turn_starts} turn starts and {len(game.rejoins)} rejoins "
              f"compared, rank {rank}, score {entry['score']}, prize {entry['prize']}")
    print("table rejoin e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table rejoin e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
