"""Offline play with no game server anywhere: the start-up notice offers "PlayOffline", the lobby's
online cards say why they cannot be used, and a pass-and-play game of two people is played to its
result through taps only (each person taps their own die and picks their own tokens), and replayed
from the profile's history to the same result card. A second
game is stopped by killing the app and resumed after the restart with the same board; then the
game server comes up: the client signs in, says so, and the game on the device goes on."""

import json
import os
import sys
import tempfile
import time

from harness import Client, E2EError, ROOT, Server, free_port
from table_play import tap_first_reachable

WIN_SCORE = 30  # a short game: the rules are the same at any target


def shown(client, path=None, name=None):
    node = client.find(path=path) if path else client.find(name=name)
    return bool(node and node.get("shown") and node["scale"][0] == 1.0)


def board(state):
    """Each seat's token positions, as the client shows them."""
    t = state.get("table") or {}
    colour = {p["SeatIndex"]: p["tokenColor"] for p in t.get("panels", []) if p["status"] == "play"}
    out = {}
    for seat, c in colour.items():
        tokens = sorted((x for x in t["tokens"] if x["color"] == c), key=lambda x: x["playerno"])
        out[seat] = [x["MovementStep"] for x in tokens]
    return out


def settled(c, timeout=15):
    """The state once the board has stopped changing (two looks 0.6 s apart agree)."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        st = c.state()
        now = board(st)
        if now == last and not st["GS"]["isMUKAnimation"]:
            return st
        last = now
        time.sleep(0.6)
    raise E2EError(f"the board did not come to rest: {last}")


def last_turn_start(c):
    """The board of the last turn start the local host announced (and stored)."""
    head = "local table: UTS "
    lines = [l["text"] for l in c.log_lines(0)["lines"] if head in l["text"]]
    data = json.loads(lines[-1][lines[-1].index(head) + len(head):])
    return {e["si"]: e["currentTokenPosition"] for e in data["tb_data"] if e}


def go_offline(c):
    c.wait(lambda x: shown(x, name="OfflineOffer"), 30, "the offer to play offline")
    return c


def open_pass_and_play(c):
    c.wait_screen("Dashboard", 30)
    c.tap("PassAndPlay")
    c.wait(lambda x: shown(x, name="LocalGamePopup"), 10, "the set-up popup")


class Players:
    """Plays the turns of both people by tapping what a finger would tap."""

    def __init__(self, client):
        self.c = client
        self.rolls = {0: 0, 2: 0}
        self.picks = 0

    def play_once(self, st):
        t = st.get("table")
        if st["screen"] != "LudoPlay" or not t:
            return st
        seat = t["ActivePlayer"]
        panel = next((p for p in t["panels"] if p["SeatIndex"] == seat and p["status"] == "play"),
                     None)
        if not panel:
            return st
        if t["gamePlaystep"] == "RollDice" and st["GS"]["runningSecond"] > 0.02 and panel["myTurn"]:
            die = self.c.find(name=panel["name"])["path"] + "/diceObject/Dice"
            if self.c.try_tap(path=die):
                self.rolls[seat] += 1
        elif t["gamePlaystep"] == "PlayerMovement":
            colour = panel["tokenColor"]
            if not panel["diceSprite"].startswith(colour + "_dice_"):
                return st  # the roll is still showing
            movable = sorted((x for x in t["tokens"] if x["color"] == colour and x["movement_able"]),
                             key=lambda x: -x["MovementStep"])
            if tap_first_reachable(self.c, movable):
                self.picks += 1
        return st

    def until(self, done, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            # The goal is checked before any tap, so the state it is met in is still the screen's.
            st = self.c.state()
            if done(st):
                return st
            self.play_once(st)
            time.sleep(0.05)
        raise E2EError(f"{what}: not reached in {timeout}s; rolls {self.rolls}")


def main():
    shots = os.path.join(ROOT, "docs", "screenshots")
    os.makedirs(shots, exist_ok=True)
    # Ports nothing listens on: there is no game server for this client (until the end).
    ports = (free_port(), free_port())
    args = ["--config-port", str(ports[0]), "--socket-port", str(ports[1]),
            "--local-win-score", str(WIN_SCORE)]
    with Client(args=args) as c:
        go_offline(c)
        c.screenshot(os.path.join(shots, "offline_offer.png"))
        c.tap("PlayOffline")
        c.wait_screen("Dashboard", 30)
        for card in ("OnlineMulitPlayer", "PlayWithFriends"):
            reason = c.find(path=f"Canvas/{card}/OfflineReason")
            assert reason and reason["text"] == "Needs the internet", reason
        c.tap("OnlineMulitPlayer")  # says why instead of asking the server
        c.wait(lambda x: shown(x, name="Toast"), 5, "the reason of the online card")
        c.screenshot(os.path.join(shots, "offline_lobby.png"))
        c.wait(lambda x: not shown(x, name="Toast"), 10, "the toast gone")

        open_pass_and_play(c)
        setup = "Canvas/LocalGameController/LocalGamePopup"
        assert c.find(path=setup + "/Seat2Who/SeatText")["text"] == "Green: Person"
        assert not shown(c, path=setup + "/ResumeLocalGame"), "nothing to resume yet"
        c.screenshot(os.path.join(shots, "offline_pass_and_play_setup.png"))
        c.tap("StartLocalGame")
        c.wait_screen("LudoPlay", 30)
        people = Players(c)
        people.until(lambda st: (st.get("table") or {}).get("ActivePlayer") == 0 and
                     st["table"]["gamePlaystep"] == "RollDice", 30, "the first turn")
        names = {p["SeatIndex"]: c.find(path=c.find(name=p["name"])["path"] + "/playerName")["text"]
                 for p in c.state()["table"]["panels"] if p["status"] == "play"}
        assert names == {0: "Player 1", 2: "Player 2"}, names
        people.until(lambda st: people.rolls[0] >= 2 and people.rolls[2] >= 2, 60, "two rounds")
        c.screenshot(os.path.join(shots, "offline_pass_and_play_game.png"))
        result = lambda st: shown(c, name="ResultScreen")  # noqa: E731
        people.until(result, 240, "the result")
        assert people.rolls[0] >= 2 and people.rolls[2] >= 2, people.rolls
        rows = c.find(name="ResultScreen")["path"]
        score = int(c.find(path=rows + "/ResultScore")["text"])
        c.screenshot(os.path.join(shots, "offline_pass_and_play_result.png"))
        assert c.find(path=rows + "/ResultReward")["text"] == "0", "no coins are at stake offline"
        winner = c.find(path=rows + "/ResultWinner")
        assert winner["shown"] and winner["text"] in ("Player 1 won!", "Player 2 won!"), winner
        print(f"offline game: rolls {people.rolls}, {people.picks} token taps, own score {score}")
        c.tap(path=rows + "/exittimrOutUser")  # "LOBBY"
        c.wait_screen("Dashboard", 30)
        c.wait(lambda x: not shown(x, name="LudoLoading"), 10, "the lobby without the overlay")
        # The profile keeps the offline results.
        c.tap("Profile")
        c.wait(lambda x: shown(x, path="Canvas/ProfileController/popup"), 10, "the profile")
        results = c.find(path="Canvas/ProfileController/popup/OfflineResults")["text"]
        assert results == "Pass & Play: 1 played", results
        c.screenshot(os.path.join(shots, "offline_profile.png"))
        # The game is in the history with its replay, which plays it again to the same card.
        c.tap("OpenHistory")
        c.wait(lambda x: shown(x, name="History"), 5, "the history")
        first = c.find(path=c.find(name="HistoryEntry0")["path"] + "/Text")["text"]
        assert "Local" in first or "local" in first, first
        replay = c.find(name="HistoryEntry0")["path"] + "/Replay"
        c.wait(lambda x: x.try_tap(path=replay), 10, "the replay button")
        c.wait_screen("LudoPlay", 30)
        c.wait(lambda x: shown(x, name="ReplayBar"), 10, "the replay bar")
        for _ in range(2):  # x4, once the table's start has closed its overlay
            c.wait(lambda x: x.try_tap(name="ReplaySpeed"), 20, "the replay's speed")
        c.wait(lambda x: shown(x, name="ResultScreen"), 180, "the replay's result card")
        again = c.find(name="ResultScreen")["path"]
        c.wait(lambda x: x.find(path=again + "/ResultWinner")["text"] == winner["text"], 10,
               "the game's winner")
        assert c.find(path=again + "/ResultScore")["text"] == str(score)
        assert not shown(c, name="PlayAgain"), "a replay offers no new game"
        c.screenshot(os.path.join(os.environ.get("LUDO_SCREENSHOTS") or tempfile.gettempdir(),
                                  "offline_replay_result.png"))
        c.tap("ReplayLeave")
        c.wait_screen("Dashboard", 30)
        c.wait(lambda x: not shown(x, path="Canvas/ProfileController/popup") and
               not shown(x, path="Canvas/ProfileController/bg"), 10, "profile closed")
        c.wait(lambda x: not shown(x, name="LudoLoading"), 10, "the lobby without the overlay")

        # A second game, killed after a few turns at a moment its turn is waiting for a roll.
        open_pass_and_play(c)
        c.tap("StartLocalGame")
        c.wait_screen("LudoPlay", 30)
        people = Players(c)
        people.until(lambda s: people.rolls[0] + people.rolls[2] >= 3 and s.get("table") and
                     s["table"]["gamePlaystep"] == "RollDice" and s["GS"]["runningSecond"] > 0.02,
                     60, "three rolls")
        # Nobody taps now: the turn waits for its roll while the last move ends its walk.
        st = settled(c)
        before, turn = last_turn_start(c), st["table"]["ActivePlayer"]
        if board(st) != before:
            print(f"note: the client showed {board(st)} at the turn start of {before}")
        c.restart()
        go_offline(c)
        c.tap("PlayOffline")
        open_pass_and_play(c)
        c.wait(lambda x: shown(x, path=setup + "/ResumeLocalGame"), 5, "the resume button")
        c.tap("ResumeLocalGame")
        c.wait_screen("LudoPlay", 30)
        st = Players(c).until(lambda s: s.get("table") and s["table"]["ActivePlayer"] == turn and
                              s["table"]["gamePlaystep"] == "RollDice" and
                              s["GS"]["runningSecond"] > 0.02, 30, "the resumed turn")
        assert board(st) == before, (board(st), before)
        people = Players(c)
        people.until(lambda s: sum(people.rolls.values()) >= 2, 30, "play after the resume")
        print(f"resumed at seat {turn}'s turn with the board {before}")

        # The game server comes up meanwhile: the client signs in and says so; the game here
        # goes on, on its own table.
        with Server() as server:
            server.stop()
            server.start(*ports)
            since = c.log_lines()["next"]
            c.wait_log("SP : signed in during a local game, which goes on", 40, since)
            c.wait_log("toast: The game server is back", 5, since)
            people = Players(c)
            people.until(lambda s: sum(people.rolls.values()) >= 2, 30, "play after the sign-in")
            if c.screen() != "LudoPlay":
                raise E2EError(f"the sign-in took the local game away: {c.screen()}")
    print("offline play e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"offline play e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
