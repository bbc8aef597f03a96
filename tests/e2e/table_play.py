"""Playing a public two-seat table against a bot through the client's screens, for the table
scenarios: the client's taps go through the lobby and the table as a player's would, the board is
compared with the server's after every turn start, and the result screen with the server's result.

    with Server() as server, Client(server) as client:
        game = TableGame(server, client)
        game.sit_down(defaults=True)          # lobby -> "OnlineMulitPlayer" -> "1vs1" -> table,
                                              # the server at its default timings
        game.place({"me": [52, 54, 57, 57]})  # before the first turn
        game.play_until(lambda: game.finished())
"""

import json
import time

from harness import E2EError

# Fast server timings for the scenarios that test something else than the pace (the server is then
# faster than the client's animation, which must land a running move at once); a bot waits long
# enough after each turn start for the board to be compared.
FAST_TIMING = {"botWaitMs": 200, "botDelayMs": 1500, "loadDelayMs": 300, "startDelayMs": 1500,
          "moveStepMs": 30, "passDelayMs": 300, "icDelayMs": 200, "turnTimeMs": 30000}


def tap_first_reachable(client, tokens):
    """Taps the first of `tokens` that a finger can reach, as a player taps a token they can see:
    one half hidden under a token of the next cell is passed over. True when a tap landed."""
    return any(client.try_tap(name=x["name"]) for x in tokens)


def shown(client, path):
    node = client.find(path=path)
    return bool(node) and node.get("scale", [0])[0] == 1


class TableGame:
    def __init__(self, server, client, diceless=False):
        self.server, self.client = server, client
        self.diceless = diceless  # the lobby's "DiceLess" choice: no die, a sequence of values
        self.screen_name = "LudoPlayDiceLess" if diceless else "LudoPlay"
        self.uid = None
        self.table_id = None
        self.seat = None
        self.log_cursor = 0
        self.turn_starts = 0  # "UTS" applied by the client so far (each compared)
        self.compared = 0
        self.seats_compared = set()  # seats whose tokens a comparison covered
        self.rejoins = []     # "fromPlay" of each rejoin applied (each compared)
        self.last_received = {}

    # --- server side

    def table(self):
        for t in self.server.control("tables")["tables"]:
            if t["_id"] == self.table_id:
                return t
        return None

    def server_board(self, table=None):
        table = table or self.table()
        if not table:
            return None  # the server holds no such table (any more)
        return {s["si"]: list(s["tokens"]) for s in table["seats"] if not s["left"]}

    # --- client side

    def state(self):
        return self.client.state()

    def client_board(self, state=None):
        t = (state or self.state()).get("table")
        if not t:
            return None
        colour_of_seat = {p["SeatIndex"]: p["tokenColor"] for p in t["panels"]
                          if p["status"] == "play"}
        board = {}
        for seat, colour in colour_of_seat.items():
            tokens = sorted((x for x in t["tokens"] if x["color"] == colour),
                            key=lambda x: x["playerno"])
            if tokens:
                board[seat] = [x["MovementStep"] for x in tokens]
        return board

    def new_log(self):
        answer = self.client.log_lines(self.log_cursor)
        self.log_cursor = answer["next"]
        return [l["text"] for l in answer["lines"]]

    # --- the way to the table

    def sit_down(self, timing=None, on_choice=None, seats=2, defaults=False):
        """Through the lobby to a public table of `seats` against bots. The server runs at the
        fast timings changed by `timing`, or with `defaults` at its own defaults, as players meet
        them."""
        if not defaults:
            self.server.control("timing", dict(FAST_TIMING, **(timing or {})))
        c = self.client
        c.wait_screen("Dashboard", 40)
        self.uid = c.wait(lambda x: x.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")
        # A finger reaches the lobby's button once nothing lies over it (the loading overlay of
        # the way back from a table closes when the lobby has loaded).
        c.wait(lambda x: x.try_tap(name="OnlineMulitPlayer"), 20, "the lobby's play button")
        c.wait(lambda x: shown(x, "Canvas/PlayOnlineCotroller/popup"), 15, "play online")
        if self.diceless:
            c.tap("DiceLess")
        if on_choice:
            on_choice()  # the play-online screen with its choices made
        c.tap("1vs1" if seats == 2 else "4Player")
        c.wait_screen(self.screen_name, 30)

        def mine():
            for t in self.server.control("tables")["tables"]:
                mine = [s for s in t["seats"] if s["uid"] == self.uid]
                if t["kind"] == "normal" and mine and len(t["seats"]) == seats:
                    return t, mine[0]["si"]
            return None

        table, self.seat = c.wait(lambda x: mine(), 20, "a public table with bots")
        self.table_id = table["_id"]
        # The snapshot has seated every player on the client.
        want = {0, 2} if seats == 2 else {0, 1, 2, 3}
        c.wait(lambda x: (self.client_board() or {}).keys() == want, 20, "every seat on the table")

    def place(self, positions_by_seat, win_score=1000):
        for si, positions in positions_by_seat.items():
            self.server.control("tokens", {"tbid": self.table_id, "si": si,
                                           "positions": positions, "winScore": win_score})

    def queue_dice(self, values):
        self.server.control("dice", {"values": values, "tbid": self.table_id})

    # --- play

    def board_faults(self, st, expected, drawn=True):
        """What differs between the client's board and the server's `expected` one at this
        moment: the tokens' steps of every seat, the cells that list each token and where each is
        drawn; an empty list when they agree."""
        t = st.get("table")
        if not t:
            return ["no table on the client"]
        faults = []
        if st["GS"]["isMUKAnimation"]:
            faults.append("a move still runs")
        board = self.client_board(st)
        if board != expected:
            faults.append(f"tokens: server {expected} client {board}")
        for x in t["tokens"]:
            where = f'{x["name"]} at {x["MovementStep"]}'
            if x["moving"] or x["walkingBack"]:
                faults.append(f"{where} still moves")
            if x["stepCell"]:
                if x["onCells"] != [x["stepCell"]]:
                    faults.append(f'{where} listed on {x["onCells"]}, not once on {x["stepCell"]}')
                dx = x["position"][0] - x["stepCellPosition"][0]
                dy = x["position"][1] - x["stepCellPosition"][1]
                if drawn and (dx * dx + dy * dy) ** 0.5 > 1.3:  # a shared cell's widest spot: 1.2
                    faults.append(f'{where} drawn at {x["position"]}, away from {x["stepCell"]}')
            elif len(x["onCells"]) > 1:
                faults.append(f'{where} listed on {x["onCells"]}')
        return faults

    def compare_board(self, expected, what):
        """The server's board is the one it announced, and the client shows that board at once:
        every seat's tokens on their steps, each listed on its cell only and drawn there."""
        server = self.server_board()
        if server != expected:
            raise E2EError(f"{what} announced {expected}, the server holds {server}")
        faults = self.board_faults(self.state(), expected, drawn=False)
        if faults:
            raise E2EError(f"boards differ at {what}: " + "; ".join(faults))
        # Where the tokens are drawn follows within the cells' layout (a 0.5 s slide).
        try:
            self.client.wait(lambda x: not self.board_faults(x.state(), expected), 1.5,
                             "the tokens drawn on their cells")
        except E2EError:
            raise E2EError(f"boards differ at {what}: " +
                           "; ".join(self.board_faults(self.state(), expected)))
        self.seats_compared.update(expected)

    @staticmethod
    def positions(entries):
        return {e["si"]: list(e["currentTokenPosition"]) for e in entries if "si" in e}

    def step_once(self, choose_token=None):
        """One look at the game: compares the boards after each turn start and rejoin the client
        applied, else rolls and moves when it is the player's turn. Returns the client's state."""
        st = self.state()  # first the state, then the log: what the state shows is in the log
        head = "<color=blue>RECEIVE :: </color>"
        checked = False
        for line in self.new_log():
            if head in line:
                msg = json.loads(line[line.index(head) + len(head):])
                self.last_received[msg.get("en")] = msg
            elif "Set UTS Data --:: " in line:
                self.turn_starts += 1
                uts = self.last_received["UTS"]["data"]
                self.compare_board(self.positions(uts["tb_data"]),
                                   f"turn start {self.turn_starts}")
                self.compared += 1
                checked = True
            elif ("Reconnect all data set when kill game and rejoin --:: " in line or
                  "Reconnect data when game come from pause --:: " in line):
                snapshot = self.last_received["RJT_GTI"]["data"]
                self.rejoins.append(snapshot["fromPlay"])
                self.compare_board(self.positions(snapshot["players"]),
                                   f"rejoin {len(self.rejoins)}")
                checked = True
        if checked:
            return self.state()
        t = st.get("table")
        if not t or st["screen"] != self.screen_name:
            return st
        gs = st["GS"]
        if t["ActivePlayer"] == self.seat and gs["userinfo"]["Player_Seat"] == self.seat:
            if t["gamePlaystep"] == "RollDice" and gs["runningSecond"] > 0.05 and not self.diceless:
                die = self.client.find(name="Player1")["path"] + "/diceObject/Dice"
                self.client.try_tap(path=die)
            elif t["gamePlaystep"] == "PlayerMovement":
                own = next(p for p in t["panels"] if p["SeatIndex"] == self.seat)
                own_colour = own["tokenColor"]
                # The roll has ended (its face shows) and the tokens it can move are marked; a
                # dice-less turn marks them with its value at once.
                if not self.diceless and not own["diceSprite"].startswith(own_colour + "_dice_"):
                    return st
                movable = sorted((x for x in t["tokens"]
                                  if x["color"] == own_colour and x["movement_able"]),
                                 key=lambda x: x["playerno"])
                if movable and choose_token:
                    pick = choose_token(movable)
                    if pick:  # None: the player waits
                        self.client.try_tap(name=pick["name"])
                elif movable:
                    tap_first_reachable(self.client, movable)
        return st

    def result_shown(self):
        node = self.client.find(name="ResultScreen")
        return bool(node) and node.get("scale", [0])[0] == 1

    def play_until(self, done, timeout=120, choose_token=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.step_once(choose_token)
            if done():
                return
            time.sleep(0.05)
        raise E2EError(f"the game did not reach its goal in {timeout}s; board "
                       f"server {self.server_board()} client {self.client_board()}")

    # --- the result

    def winner_message(self):
        """The latest "WD" the client received, from its traffic log."""
        head = "<color=blue>RECEIVE :: </color>"
        for l in reversed(self.client.log_lines(0)["lines"]):
            text = l["text"]
            if head in text and '"WD"' in text:
                return json.loads(text[text.index(head) + len(head):])
        return None

    def captures_seen(self):
        head = "<color=blue>RECEIVE :: </color>"
        return sum(1 for l in self.client.log_lines(0)["lines"]
                   if head in l["text"] and '"en":"KUK"' in l["text"])

    def close_advert(self, timeout=20):
        """The interstitial after the game covers the result until its close button, which comes
        after its delay, is tapped; a table without one is left as it is."""
        c = self.client
        if not c.find(name="SandboxAd"):
            return False
        c.wait(lambda x: x.try_tap(name="AdClose"), timeout, "the advert's close button")
        c.wait(lambda x: not x.find(name="SandboxAd"), 10, "the advert to close")
        return True

    def check_result(self):
        """The result screen shows the server's rank (winner or loser title), score and prize."""
        c = self.client
        wd = c.wait(lambda x: self.winner_message(), 20, "the winner message")
        data = wd["data"]
        rank, entry = next((i + 1, p) for i, p in enumerate(data["players"])
                           if p["ui"]["_id"] == self.uid)
        c.wait(lambda x: self.result_shown(), 20, "the result screen")
        result = c.find(name="ResultScreen")["path"]
        score = c.find(path=result + "/ResultScore")
        reward = c.find(path=result + "/ResultReward")
        title = c.find(path=result + "/ResultTitle")
        assert score["text"] == str(entry["score"]), (score, entry)
        assert reward["text"] == str(entry["prize"]), (reward, entry)
        want = "Winner" if rank == 1 else "Loser"
        assert want in (title.get("sprite") or ""), (title, rank)
        return rank, entry
