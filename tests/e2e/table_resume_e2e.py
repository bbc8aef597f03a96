"""A public game against a bot at the server's default timings whose server stops mid-game: one
process restarted with SIGTERM (its tables stored in its database), and two processes sharing Redis
whose table's owner is killed (SIGKILL) so that the other takes the table over while the client
reconnects through a balancer. In both the client rejoins with the snapshot, its board equals the
server's at every turn start and rejoin, the game reaches its result, every roll it was shown
verifies against the revealed secret, the fee is taken once and the prize paid once. The two run
side by side."""

import os
import shutil
import sys
import tempfile
import threading

from harness import Client, E2EError, Server, wait_until
from resume_check import Balancer, check_dice
from table_play import TableGame
from test_cluster_e2e import Redis

SKIPPED = 77


def user_coins(server, uid):
    return next(u for u in server.control("users")["users"] if u["_id"] == uid)["coins"]


def play_to_the_end(game, stop, then_server=None):
    """Two compared turn starts, the stop, the rejoin, then the game to its result."""
    # A low win score: the player's tokens stand at 192 points (two home, one in the home column,
    # one behind the bot's tokens, out of their reach), the win at 198.
    game.place({game.seat: [10, 52, 57, 57]}, win_score=198)
    game.play_until(lambda: game.compared >= 2, 120)
    stop()
    if then_server:
        game.server = then_server
    game.play_until(lambda: len(game.rejoins) >= 1, 60)
    game.play_until(game.result_shown, 240)
    rank, entry = game.check_result()
    rolls = check_dice(game.client)
    want = 1000 - 10 + int(entry["prize"])
    got = user_coins(game.server, game.uid)
    if got != want:
        raise E2EError(f"coins {got}, want {want} (fee once, prize {entry['prize']} once)")
    return rank, rolls


def one_process(results):
    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(defaults=True)
        rank, rolls = play_to_the_end(game, server.restart)
        results["one process, SIGTERM"] = (game.compared, game.rejoins, rank, rolls)


def two_processes(results):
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

            with Client(Front()) as client:
                game = TableGame(one, client)
                game.sit_down(defaults=True)
                if not any(t["_id"] == game.table_id for t in one.control("tables")["tables"]):
                    raise E2EError("the table is not on the process the client reached")

                def kill_owner():
                    one.proc.kill()
                    one.proc.wait()
                rank, rolls = play_to_the_end(game, kill_owner, then_server=two)
                results["two processes, SIGKILL"] = (game.compared, game.rejoins, rank, rolls)
            balancer.close()
    finally:
        shutil.rmtree(keys, ignore_errors=True)


def main():
    scenarios = [one_process]
    if shutil.which("redis-server"):
        scenarios.append(two_processes)
    else:
        print("table resume e2e: two processes skipped: redis-server is not installed")
    results, failures = {}, []

    def run(fn):
        try:
            fn(results)
        except Exception as e:  # reported below, after both have ended
            failures.append(f"{fn.__name__}: {e}")

    threads = [threading.Thread(target=run, args=(fn,)) for fn in scenarios]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name, (compared, rejoins, rank, rolls) in results.items():
        print(f"table resume ({name}): {compared} turn starts and {len(rejoins)} rejoins compared, "
              f"rank {rank}, {rolls} rolls verified")
    if failures:
        raise E2EError("; ".join(failures))
    print(f"table resume e2e: {len(results)} passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"table resume e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
