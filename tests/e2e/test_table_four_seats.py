"""A public four-seat game against three bots at the server's default timings, through the lobby's
"4 Players": at every turn start the client shows the server's board for all four seats (tokens on
their steps, each listed on its cell and drawn there), and the game ends with the player's last
token home."""

import sys

from harness import Client, E2EError, Server
from table_play import TableGame


def main():
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(seats=4, defaults=True)
        assert game.seat == 0, game.seat
        # The player: one token left (50), the others home. The bots each move one of their
        # tokens; then the player's 4 brings the last token home and wins.
        game.place({0: [50, 57, 57, 57], 1: [10, 1, 1, 1], 2: [20, 1, 1, 1], 3: [30, 1, 1, 1]})
        game.queue_dice([3, 2, 5, 4, 4])
        game.play_until(game.result_shown, 120)
        rank, entry = game.check_result()
        assert rank == 1, (rank, entry)
        assert game.compared == game.turn_starts >= 5, (game.compared, game.turn_starts)
        seen = {s for s in game.seats_compared}
        assert seen == {0, 1, 2, 3}, seen
        print(f"table four seats: {game.turn_starts} turn starts compared for seats {sorted(seen)}, "
              f"rank {rank}, score {entry['score']}, prize {entry['prize']}")
    print("table four seats e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table four seats e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
