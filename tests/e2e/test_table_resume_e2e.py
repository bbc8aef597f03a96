"""A public game against a bot at the server's default timings whose server goes away while the
player's roll waits for a tap: one process stopped with SIGTERM and started again on its database,
and two processes sharing Redis whose table's owner is killed (SIGKILL), so that the other takes
the table over while the client reconnects through a balancer. In both the client rejoins with the
snapshot, the interrupted turn begins again and rolls what it rolled before, the client's board
equals the server's at every turn start and rejoin, and the game reaches its result; the client's
dice mark counts every roll of the revealed log, both dice checkers give that verdict on the
client's record, the fee is taken once and the prize paid once. The two run side by side."""

import os
import shutil
import sys
import tempfile

from balancer import Balancer
from dice_play import all_lines, finish, messages, run_side_by_side
from harness import Client, E2EError, Server
from table_play import TableGame
from test_cluster_e2e import Redis

SKIPPED = 77
# The player's tokens: two home, one in its home column, one on the track (192 points); the win
# at 217 is more than a first turn brings (two sixes at most, the tokens of one seat alone), so the
# game ends after the stop, a few turns later.
NEAR_END = [10, 52, 57, 57]
WIN_SCORE = 217


def user_coins(server, uid):
    return next(u for u in server.control("users")["users"] if u["_id"] == uid)["coins"]


def wait_for_own_choice(game):
    """Plays until the player's roll has shown and two tokens wait for the tap that picks one: the
    moment of the stop. Answers that roll ("rn", "diceValue")."""
    waiting = []

    def hold(movable):
        if len(movable) > 1:
            waiting.append(dict(game.last_received["RC"]["data"]))
        return None  # a single movable token moves by itself

    game.play_until(lambda: waiting, 120, hold)
    turn = game.table()["turn"]
    if (turn["si"], turn["stage"], turn["dice"]) != (game.seat, "move", waiting[0]["diceValue"]):
        raise E2EError(f"the server's turn is {turn}, the client waits to move {waiting[0]}")
    return waiting[0]


def play_through(game, stop, then_server=None):
    """The stop at the player's choice, the rejoin, then the game to its result; answers what was
    checked."""
    game.place({game.seat: NEAR_END}, win_score=WIN_SCORE)
    before = wait_for_own_choice(game)
    stop()
    if then_server:
        game.server = then_server
    game.play_until(lambda: game.rejoins, 60)
    # A few turns when the dice are kind; a capture of the last token on its way sends it home,
    # and on a loaded machine the real pace of such a game runs to minutes.
    game.play_until(game.result_shown, 420)
    lines = all_lines(game.client)
    again = [d["diceValue"] for d in messages(lines, "RC") if d["rn"] == before["rn"]]
    if again != [before["diceValue"]] * 2:
        raise E2EError(f"roll {before['rn']} was {before['diceValue']} before the stop; the client "
                       f"was shown {again}")
    rank, entry = game.check_result()
    if game.compared != game.turn_starts or game.turn_starts < 3:
        raise E2EError(f"{game.compared} of {game.turn_starts} turn starts compared")
    if messages(lines, "RJTN"):
        raise E2EError("the client was sent to the lobby (RJTN)")
    # The time without a server counts as away, though no roll was made in it.
    mark, log = finish(game, lines, away=True)
    # Every roll of the log checked against the commitment made before the stop and against what
    # the client was shown: none passed unseen. Only the reconnection makes it "checked".
    m = len(log)
    if mark != f"Dice checked: {m} of {m} rolls (0 while away)":
        raise E2EError(f"the card shows {mark!r}: not every one of the {m} rolls was checked")
    verdicts = game.client.check_records()
    if verdicts.get(f"{game.table_id}.jsonl") != mark:
        raise E2EError(f"the record's verdict {verdicts}, the card {mark!r}")
    want = 1000 - 10 + int(entry["prize"])
    got = user_coins(game.server, game.uid)
    if got != want:
        raise E2EError(f"coins {got}, want {want} (the fee once, the prize {entry['prize']} once)")
    return f"{game.compared} turn starts and {len(game.rejoins)} rejoin compared, rank {rank}, {mark}"


def one_process():
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(defaults=True)
        return play_through(game, server.restart)


def two_processes():
    keys = tempfile.mkdtemp(prefix="ludo-e2e-keys-")
    shared = ["--state-key", os.path.join(keys, "table-state.key"), "--sandbox-keys", keys]
    try:
        with Redis() as redis, Server(["--redis", redis.url] + shared) as one, \
                Server(["--redis", redis.url] + shared) as two:
            balancer = Balancer([one.socket_port, two.socket_port])
            balancer.start()

            class Front:  # the client reaches the balancer, and any process for its configuration
                def client_args(self):
                    return ["--host", "127.0.0.1", "--config-port", str(two.config_port),
                            "--socket-port", str(balancer.port), "--scheme", "http"]

            try:
                with Client(Front()) as client:
                    game = TableGame(one, client)
                    game.sit_down(defaults=True)

                    def kill_owner():
                        one.proc.kill()
                        one.proc.wait()
                    return play_through(game, kill_owner, then_server=two)
            finally:
                balancer.close()
    finally:
        shutil.rmtree(keys, ignore_errors=True)


def main():
    scenarios = [one_process]
    if shutil.which("redis-server"):
        scenarios.append(two_processes)
    else:
        print("table resume e2e: two processes skipped: redis-server is not installed")
    results = run_side_by_side(scenarios)
    for name, what in results.items():
        print(f"table resume {name}: {what}")
    print(f"table resume e2e: {len(results)} passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table resume e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
