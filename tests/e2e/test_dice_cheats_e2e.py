"""A cheating server never passes as verified: the reference server's test-only cheating mode
(test control, loopback only) cheats in each of the ways a dishonest operator might, and the real
client, playing a public game to its result at the server's default timings, ends each with a
mark that says so. The six games run side by side, each on its own server."""

import os
import re
import sys

from harness import Client, E2EError, Server, ROOT
from table_play import TableGame
from dice_play import close_advert, play_to_result, run_side_by_side, wait_mark

SHOTS = os.path.join(ROOT, "docs", "screenshots")

# Each cheat and the mark the card must show for it.
CHEATS = {
    # A bot's seed chosen after the player's was revealed, its commitment changed to match.
    "late-seed": r"Dice check failed at roll 1: expected seat 3's commitment [0-9a-f]{8}, seen [0-9a-f]{8}",
    # The secret drawn anew after the seeds were revealed, its commitment sent from "TAD" on.
    "swap-commit": r"Dice check failed at roll 1: expected commitment [0-9a-f]{8}, seen [0-9a-f]{8}",
    # The player's coming roll logged as the bot's and never sent.
    "unsent-roll": r"Dice check failed at roll \d+: expected [1-6] shown, seen none",
    # The player's normal roll served as a low roll.
    "swap-type": r"Dice check failed at roll \d+: expected normal, seen lowRoll",
    # The player's roll sent with another value than the derived one.
    "change-value": r"Dice check failed at roll \d+: expected [1-6], seen [1-6]",
    # No commitment at all.
    "no-commit": r"Dice not checkable: no commitment from the server",
}
SHOT_OF = {"change-value": "table_dice_failed.png", "no-commit": "table_dice_not_checkable.png"}


def cheat_game(mode):
    def play():
        with Server() as server, Client(server) as client:
            server.control("cheat", {"mode": mode})
            game = TableGame(server, client)
            game.sit_down(defaults=True)
            bot = 2 - game.seat
            game.place({game.seat: [20, 20, 20, 20], bot: [20, 20, 20, 20]}, win_score=86)
            play_to_result(game, 200)
            mark = wait_mark(client)
            if not re.fullmatch(CHEATS[mode], mark):
                raise E2EError(f"{mode}: the card shows {mark!r}")
            close_advert(client)
            if mode in SHOT_OF:
                client.screenshot(os.path.join(SHOTS, SHOT_OF[mode]))
            return mark
    play.__name__ = mode
    return play


def main():
    os.makedirs(SHOTS, exist_ok=True)
    results = run_side_by_side([cheat_game(mode) for mode in CHEATS])
    for mode, mark in results.items():
        print(f"cheat {mode}: {mark}")
    assert not [m for m in results.values() if m.startswith("Dice verified")], results
    print("dice cheats e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"dice cheats e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
