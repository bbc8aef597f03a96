"""Two server processes sharing one Redis, at their default timings: a private room created by a
client of process 1 is joined by a client of process 2 typing the code; both clients show the
board they were sent at every turn start, and both were sent the same boards; the second client is
killed and comes back on process 1, rejoins the same table and the game goes on to its result on
both clients."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server, create_room, free_port, join_room, wait_until  # noqa: E402
from table_play import TableGame  # noqa: E402

SKIPPED = 77  # CTest's skip code for this test


class Redis:
    def __init__(self):
        self.port = free_port()
        self.dir = tempfile.mkdtemp(prefix="ludo-redis-")
        self.url = f"redis://127.0.0.1:{self.port}"

    def __enter__(self):
        self.proc = subprocess.Popen(
            ["redis-server", "--port", str(self.port), "--bind", "127.0.0.1", "--save", "",
             "--appendonly", "no", "--dir", self.dir],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        for line in self.proc.stdout:
            if "Ready to accept connections" in line:
                break
        else:
            raise E2EError("redis-server did not start")
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)


def private_table(server, code, seated):
    for t in server.control("tables")["tables"]:
        if t["kind"] == "private" and t["code"] == code:
            return len([s for s in t["seats"] if not s["left"]]) >= seated and t
    return None


class SharedGame(TableGame):
    """Two people play, so the owner's board moves on while one client is still catching up: each
    client's board must settle on what it was sent, and both must have been sent the same
    boards in the same order."""

    def __init__(self, server, client):
        super().__init__(server, client)
        self.announced = []

    def compare_board(self, expected, what):
        self.announced.append(expected)
        try:
            self.client.wait(lambda x: not self.board_faults(x.state(), expected), 8,
                             "the client's board to equal the one it was sent")
        except E2EError:
            raise E2EError(f"boards differ at {what}: " +
                           "; ".join(self.board_faults(self.state(), expected)))


def seat_game(owner, client, table):
    game = SharedGame(owner, client)
    game.uid = client.wait(lambda x: x.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")
    game.table_id = table["_id"]
    game.seat = next(s["si"] for s in table["seats"] if s["uid"] == game.uid)
    return game


def play_both(games, done, timeout, what):
    wait_until(lambda: [g.step_once() for g in games] and done(), timeout, what, interval=0.05)


def main():
    if not shutil.which("redis-server"):
        print("cluster e2e: skipped: redis-server is not installed (scripts/setup installs it)")
        sys.exit(SKIPPED)
    with Redis() as redis, Server(["--redis", redis.url]) as one, \
            Server(["--redis", redis.url]) as two:
        with Client(one) as a, Client(two) as b:
            code = create_room(a)
            wait_until(lambda: private_table(one, code, 1), 20, f"private table {code} on process 1")
            join_room(b, code)
            table = wait_until(lambda: private_table(one, code, 2), 20, f"B seated at {code}")
            assert not two.control("tables")["tables"], "the table lives on process 1 only"
            for c in (a, b):
                c.wait_screen("LudoPlay", 30)
            games = [seat_game(one, a, table), seat_game(one, b, table)]
            assert games[0].uid != games[1].uid
            # Each client's board is compared with the owner's after every turn start.
            play_both(games, lambda: all(g.compared >= 6 for g in games), 120,
                      "six turn starts compared on both clients")
            n = min(len(g.announced) for g in games)
            assert games[0].announced[:n] == games[1].announced[:n], [g.announced for g in games]

            # A quiet moment for the drop: A's turn to roll, and A does not roll until B is back,
            # so the board B rejoins is the board the owner holds.
            def a_to_roll():
                t = games[0].table()
                return bool(t["turn"]) and t["turn"]["si"] == games[0].seat and \
                    t["turn"]["stage"] == "roll"

            def quiet():
                if not a_to_roll():
                    games[0].step_once()
                games[1].step_once()
                return a_to_roll() and time.sleep(0.3) is None and a_to_roll() and \
                    all(g.compared == g.turn_starts for g in games)

            wait_until(quiet, 60, "A's turn to roll")
            # B's app is killed and starts again (same stored account) against process 1, the
            # table's own process.
            b.kill()
            wait_until(lambda: not next(s for s in games[0].table()["seats"]
                                        if s["uid"] == games[1].uid)["connected"],
                       20, "the owner to see B gone")
            b.server = one
            b.start()
            back = SharedGame(one, b)
            back.uid, back.table_id, back.seat = games[1].uid, table["_id"], games[1].seat
            games[1] = back
            play_both([back], lambda: len(back.rejoins) == 1, 25, "B's rejoin on process 1")
            assert b.state()["screen"] == "LudoPlay"
            assert b.state()["GS"]["userinfo"]["ID"] == back.uid
            if os.environ.get("LUDO_SCREENSHOTS"):
                b.screenshot(os.path.join(os.environ["LUDO_SCREENSHOTS"], "cluster_rejoin.png"))
            # The rejoined board and the turns after it are the ones A is sent too.
            play_both(games, lambda: len(back.announced) > 3 and
                      all(x in games[0].announced for x in back.announced), 60,
                      "B's boards after the rejoin among A's")
            # The end: both one step from home; the first roll of 1 ends the game.
            for g in games:
                g.place({g.seat: [57, 57, 57, 56]}, win_score=1000)
            games[0].queue_dice([1, 1])
            play_both(games, lambda: all(g.result_shown() for g in games), 90, "the result")
            ranks = sorted(g.check_result()[0] for g in games)
            assert ranks == [1, 2], ranks
            print(f"cluster: turn starts compared {games[0].compared} (A) and {back.compared} "
                  f"(B after its rejoin on process 1), ranks {ranks}")
    print("cluster e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"cluster e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
