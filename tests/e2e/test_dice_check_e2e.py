"""Honest games end with their dice verified on the result card, at the server's default timings:
two public games in a row against a bot, a four-seat game, and a game whose player lets the turn
of a third six run out (the roll drawn at that turn's start is named by it and accounted for). A
game with a dropped connection and one with a restart of the app end "checked", with the rolls of
the time away counted as the client saw them. The four-seat game, the third six and the restart
play known rolls: the test fixes the client's seed (`--test-dice-seed`) and the table's secret
(`/test/fairdice`) before the table exists, and the check runs as at any table. Each scenario has
its own server and client, and they run side by side; at the end both dice checkers agree on every
record kept (harness.py)."""

import os
import secrets
import subprocess
import sys
import time

from harness import Client, E2EError, Server, ROOT, SERVER_DIR
from table_play import TableGame
from dice_play import (all_lines, check_mark_shown, finish, messages, known_rolls,
                       play_to_result, rolls_shown, run_side_by_side, step_player)

SHOTS = os.path.join(ROOT, "docs", "screenshots")
NEAR_END = [20, 20, 20, 20]  # a score of 76: a few rolls decide a game to 86


def check_saved_record(client, game, mark):
    """The roll panel saves the game's record to a file, which both checkers verify."""
    saved = os.path.join(client.data_dir, "saved-records", f"ludo-dice-{game.table_id}.jsonl")
    client.tap("DiceRecordSave")
    client.wait(lambda x: (x.find(name="ToastText") or {}).get("text") == f"Record saved: {saved}",
                10, "the toast of the saved record")
    outside = os.path.join(SERVER_DIR, "tools", "verify-record.mjs")
    for command in ([client.binary, "--verify", saved], ["node", outside, saved]):
        done = subprocess.run(command, capture_output=True, text=True)
        assert (done.stdout, done.returncode) == (mark + "\n", 0), (command, done)


def two_games():
    out = []
    with Server() as server, Client(server) as client:
        for number in (1, 2):
            game = TableGame(server, client)
            game.sit_down(defaults=True)
            bot = 2 - game.seat
            game.place({game.seat: NEAR_END, bot: NEAR_END}, win_score=86)
            play_to_result(game, 150)
            mark, log = finish(game)
            if number == 1:
                client.screenshot(os.path.join(SHOTS, "table_dice_verified.png"))
            heads = check_mark_shown(client) if number == 2 else None
            if number == 1:
                client.tap("DiceProofMark")
                client.wait(lambda x: x.find(name="DiceProofPanel")["scale"][0] == 1, 5, "panel")
                heads = [client.find(name=f"SeatHead{i}")["text"] for i in range(4)]
                client.screenshot(os.path.join(SHOTS, "table_dice_panel.png"))
                check_saved_record(client, game, mark)
                client.tap("DiceProofClose")
            counted = sum(int(h.split(": ")[1].split()[0]) for h in heads if h)
            assert counted == len(log), (heads, len(log))
            out.append(mark)
            client.tap(path=client.find(name="ResultScreen")["path"] + "/exittimrOutUser")
            client.wait_screen("Dashboard", 30)
    return out


NOT_SIX = {1, 2, 3, 4, 5}


def four_seats():
    seed = secrets.token_hex(16)
    with Server() as server, Client(server, args=["--test-dice-seed", seed]) as client:
        # Known rolls: the player's 1, each bot's roll (no six: no extra turn), the player's 6.
        table_id = known_rolls(server, seed, 4, [1, NOT_SIX, NOT_SIX, NOT_SIX, 6])
        game = TableGame(server, client)
        game.sit_down(seats=4, defaults=True)
        assert (game.seat, game.table_id) == (0, table_id), (game.seat, game.table_id)
        # The player at 76 ends the game with the 6 (83); the bots, near their start, reach no
        # token of the player's.
        game.place({0: NEAR_END, 1: [1] * 4, 2: [1] * 4, 3: [1] * 4}, win_score=83)
        play_to_result(game, 120)
        mark, log = finish(game)
        assert [e["si"] for e in log] == [0, 1, 2, 3, 0], log
        return mark


def third_six():
    seed = secrets.token_hex(16)
    with Server() as server, Client(server, args=["--test-dice-seed", seed]) as client:
        # Rolls 0, 1 and 2 are sixes: the player's two sixes, then the turn whose roll is drawn
        # at its start, a third six, which the player lets run out.
        table_id = known_rolls(server, seed, 2, [6, 6, 6])
        game = TableGame(server, client)
        game.sit_down(defaults=True)
        assert (game.seat, game.table_id) == (0, table_id), (game.seat, game.table_id)
        # 88 after the two sixes: the player's next roll ends the game; the bot, 13 short, cannot
        # end it first.
        game.place({0: NEAR_END, 2: NEAR_END}, win_score=89)

        def third(st):
            return st["GS"]["IsThirdSix"]

        play_to_result(game, 150, wait_turn=third)
        lines = all_lines(client)
        uts = [d for d in messages(lines, "UTS") if d.get("drawnRn") == 2]
        assert uts and uts[0]["IsTtsix"] and uts[0]["drawnValue"] == 6, uts
        assert not [d for d in messages(lines, "RC") if d.get("rn") == 2], "roll 3 was never rolled"
        assert [d for d in messages(lines, "TUT") if d["si"] == 0], "the turn ran out"
        mark, log = finish(game, lines)
        assert log[2] == {"n": 2, "si": 0, "rollType": "normal", "diceValue": 6, "derived": True}
        return mark


def drop_and_rejoin():
    """A two-seat game whose connection the server drops at the bot's turn: the client comes back
    by itself."""
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(defaults=True)
        bot = 2 - game.seat
        # 13 short of the end, more than a first turn brings (two sixes at most).
        game.place({game.seat: [20, 20, 20, 21], bot: [20, 20, 20, 21]}, win_score=90)
        wait_for_turn(game, bot)
        server.control("disconnect", {"uid": game.uid, "mode": "drop"})
        play_to_result(game, 200)
        mark, _ = finish(game, away=True)
        return mark


def app_restart():
    """A four-seat game whose app is stopped at the first bot's turn and started again while the
    bots play on; the rolls of the time away count as such."""
    seed = secrets.token_hex(16)
    with Server() as server, Client(server, args=["--test-dice-seed", seed]) as client:
        table_id = known_rolls(server, seed, 4, [1, NOT_SIX, NOT_SIX, NOT_SIX, 6])
        game = TableGame(server, client)
        game.sit_down(seats=4, defaults=True)
        assert (game.seat, game.table_id) == (0, table_id), (game.seat, game.table_id)
        game.place({0: NEAR_END, 1: [1] * 4, 2: [1] * 4, 3: [1] * 4}, win_score=83)
        wait_for_turn(game, 1)
        lines = all_lines(client)  # the log of the run before the stop
        client.kill()
        # A bot's turn takes 1.8 to 3.8 s (its pause, its move of up to five hops), so in 9 s the
        # other two bots have rolled at least, whatever the first had done: the rejoin names only
        # the last roll.
        time.sleep(9)
        client.start()
        client.wait_screen("LudoPlay", 40)
        play_to_result(game, 120)
        mark, log = finish(game, lines, away=True)
        missed = len(log) - len(rolls_shown(lines + all_lines(client)))
        if missed < 1:
            raise E2EError(f"no roll passed while the app was down: {mark}")
        client.screenshot(os.path.join(SHOTS, "table_dice_checked.png"))
        return mark


def wait_for_turn(game, seat):
    """Plays on until it is `seat`'s turn (its roll or its move: a look at a slow machine can take
    longer than the bot's pause before its roll)."""
    deadline = time.monotonic() + 120
    while True:
        t = game.table()
        if t and t["turn"] and t["turn"]["si"] == seat:
            return
        if time.monotonic() > deadline or step_player(game):
            raise E2EError(f"the game went by without a turn of seat {seat}")
        time.sleep(0.1)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    results = run_side_by_side([two_games, four_seats, third_six, drop_and_rejoin, app_restart])
    for name, mark in results.items():
        print(f"dice check {name}: {mark}")
    assert all(m.startswith("Dice verified: ") for m in results["two_games"]), results
    for name in ("four_seats", "third_six"):
        assert results[name].startswith("Dice verified: "), results
    for name in ("drop_and_rejoin", "app_restart"):
        assert results[name].startswith("Dice checked: "), results
    print("dice check e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"dice check e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
