"""A quick public game against a bot at the server's default timings: the play-online screen's
"Quick" choice seats the player at a quick table (20 s turns, the target 100), the client's board
is the server's at every turn start, and the game ends at 100 points with the server's result on
the card."""

import sys

from harness import Client, E2EError, Server
from table_play import TableGame


def main():
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(defaults=True, on_choice=lambda: client.tap(
            path="Canvas/PlayOnlineCotroller/popup/Quick"))
        table = game.table()
        assert table.get("quick") is True, table
        bot = 2 - game.seat
        # Near the quick game's end: the player at 78 points, the bot at its start; the dice are
        # the fair ones from here on.
        server.control("tokens", {"tbid": game.table_id, "si": game.seat,
                                  "positions": [40, 40, 1, 1]})
        game.play_until(lambda: game.turn_starts >= 1, 60)
        assert game.last_received["UTS"]["data"]["tt"] == 20, game.last_received["UTS"]
        target = client.find(name="TargetPointText")
        assert target["text"] == "100", target
        game.play_until(game.result_shown, 600)
        rank, entry = game.check_result()
        wd = game.winner_message()["data"]
        best = int(wd["players"][0]["score"])
        assert 100 <= best < 200, wd["players"]
        print(f"quick game: {game.turn_starts} turn starts compared, rank {rank}, "
              f"score {entry['score']}, winner's score {best} (bot seat {bot})")

        # "PlayAgain" at a public table: a new quick table of the same fee at once, and its game.
        first_id = game.table_id
        again = client.find(name="ResultScreen")["path"] + "/PlayAgain"

        def tap_again(c):
            c.try_tap(name="AdClose")  # the game's end may show an advert first
            return c.try_tap(path=again)

        client.wait(tap_again, 30, "the card's play again")

        def new_table():
            for t in server.control("tables")["tables"]:
                if t["_id"] != first_id and any(x["uid"] == game.uid for x in t["seats"]):
                    return t
            return None

        second = client.wait(lambda c: new_table(), 30, "a new table")
        assert second.get("quick") is True and second["kind"] == table["kind"], second
        assert second["entryFee"] == table["entryFee"], (second, table)
        game.table_id = second["_id"]
        client.wait(lambda c: not game.result_shown(), 30, "the new table screen")
        starts = game.turn_starts
        game.play_until(lambda: game.turn_starts >= starts + 2, 90)
        print(f"played again: table {second['_id']}, {game.turn_starts - starts} turn starts "
              f"compared")
    print("table quick game e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table quick game e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
