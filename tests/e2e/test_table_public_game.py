"""A public two-seat game against a bot at the server's default timings, played to its end through
the client's screens: at every turn start the client shows the server's board (every seat's tokens
on their steps, each listed on its cell and drawn there), a tap picks one of two movable tokens, a
capture walks back at the real pace, and the result screen shows the server's rank, score and
prize. The own turn's ring shows its seconds, from the server's turn time and counting down;
the bot's turn shows none."""

import math
import os
import sys

from harness import Client, E2EError, Server, ROOT
from table_play import TableGame


def timer_digits(st):
    """The seconds each seated panel's ring shows ("" for none), by seat."""
    return {p["SeatIndex"]: p["timerText"] for p in st["table"]["panels"] if p["status"] == "play"}


def check_own_timer(game, bot):
    """The own turn's digits are the ring's time left of the server's turn time, rounded up, and
    count down; the bot's panel shows none."""
    tt = int(game.last_received["UTS"]["data"]["tt"])

    def reading(st):
        gs, digits = st["GS"], timer_digits(st)
        assert digits[bot] == "", digits
        assert gs["TturnSeconds"] == tt - 1, (gs["TturnSeconds"], tt)
        want = math.ceil(gs["runningSecond"] * gs["TturnSeconds"] - 1e-4)
        assert digits[game.seat] == str(want) and 1 <= want < tt, (digits, gs["runningSecond"])
        return want

    def next_second(client):
        st = client.state()
        return st if timer_digits(st)[game.seat] != str(first) else None

    first = reading(game.state())
    st = game.client.wait(next_second, 2, "the next second")
    assert reading(st) == first - 1, (first, timer_digits(st))


def main():
    shots = os.path.join(ROOT, "docs", "screenshots")
    os.makedirs(shots, exist_ok=True)
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(defaults=True)
        bot = 2 - game.seat
        assert game.seat == 0, game.seat  # the first person at a table opens it at seat 0
        # Near the end. The player: token 1 one cell behind the bot's start (track cell 26), token
        # 2 in its home column; the bot's token 1 on track cell 28, two ahead of the player's.
        # Player 1 (a choice: token 2), bot 2 (its most advanced token), player 2 (a choice:
        # token 1 captures the bot's token 1, an extra turn), player 4 (a choice: token 2 home,
        # an extra turn), player 1 (token 1 alone: moved without a tap; the score reaches 247).
        game.place({game.seat: [27, 52, 57, 57], bot: [3, 14, 1, 1]}, win_score=247)
        game.queue_dice([1, 2, 2, 4, 1])
        choices = {1: 2, 3: 1, 4: 2}  # turn start -> the token the player taps
        tapped = {}

        def choose(movable):
            if game.turn_starts not in choices:
                raise E2EError(f"a choice at turn start {game.turn_starts}: {movable}; "
                               f"{game.state().get('table')}")
            if game.turn_starts == 1:
                check_own_timer(game, bot)
            want = choices[game.turn_starts]
            tapped[game.turn_starts] = want
            return next(m for m in movable if m["playerno"] == want)

        bot_turns_seen = []

        def bot_turn_quiet():
            """While the bot plays no panel shows digits (looked at once)."""
            if not bot_turns_seen:
                st = game.state()
                if st.get("table") and st["table"]["ActivePlayer"] == bot:
                    assert set(timer_digits(st).values()) == {""}, timer_digits(st)
                    bot_turns_seen.append(True)
            return game.compared >= 3

        game.play_until(bot_turn_quiet, 60, choose)
        assert bot_turns_seen, "the bot's turn was not seen"
        client.screenshot(os.path.join(shots, "table_events_game.png"))
        game.play_until(game.result_shown, 90, choose)
        rank, entry = game.check_result()
        assert rank == 1 and entry["score"] == "247", entry
        assert tapped == choices, tapped
        assert game.captures_seen() == 1, "the capture was not announced"
        assert game.compared == game.turn_starts >= 5, (game.compared, game.turn_starts)
        # The result card itself, once the advert over it is closed as a player closes it.
        game.close_advert()
        client.screenshot(os.path.join(shots, "table_events_result.png"))
        print(f"table public game: {game.turn_starts} turn starts, {game.compared} boards "
              f"compared, rank {rank}, score {entry['score']}, prize {entry['prize']}")
    print("table public game e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table public game e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
