"""Games that end with the dice check on the result card, for the dice scenarios: playing like a
person to the result, what the client was shown (from its traffic log), the mark it must show,
and a secret that makes a table's first rolls known (with the client's seed fixed by
`--test-dice-seed`).

    game.sit_down(defaults=True)
    play_to_result(game, 150)
    mark = wait_mark(game.client)
"""

import hashlib
import hmac
import json
import os
import secrets
import threading
import time
import traceback

from harness import E2EError
from table_play import tap_first_reachable

HEAD = "<color=blue>RECEIVE :: </color>"


def step_player(game, wait_turn=lambda state: False):
    """One look at the game as a player: on the own turn the die, then the first marked token in
    reach; `wait_turn(state)` true lets the own turn run out instead. True once the result shows."""
    c = game.client
    if game.result_shown():
        return True
    st = c.state()
    t = st.get("table")
    gs = st["GS"]
    if t and st["screen"] == "LudoPlay" and t["ActivePlayer"] == game.seat and not wait_turn(st):
        if t["gamePlaystep"] == "RollDice" and gs["runningSecond"] > 0.05:
            c.try_tap(path=c.find(name="Player1")["path"] + "/diceObject/Dice")
        elif t["gamePlaystep"] == "PlayerMovement":
            own = next(p for p in t["panels"] if p["SeatIndex"] == game.seat)
            if own["diceSprite"].startswith(own["tokenColor"] + "_dice_"):
                movable = sorted((x for x in t["tokens"]
                                  if x["color"] == own["tokenColor"] and x["movement_able"]),
                                 key=lambda x: x["playerno"])
                tap_first_reachable(c, movable)
    return False


def play_to_result(game, timeout, wait_turn=lambda state: False):
    """Plays like a person (step_player) until the result."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if step_player(game, wait_turn):
            return
        time.sleep(0.1)
    raise E2EError(f"no result within {timeout}s; server board {game.server_board()}")


def messages(lines, en):
    """The data of every `en` the client received, in order, from traffic log lines."""
    out = []
    for text in lines:
        if HEAD in text and f'"en":"{en}"' in text:
            msg = json.loads(text[text.index(HEAD) + len(HEAD):])
            if msg.get("en") == en:
                out.append(msg["data"])
    return out


def all_lines(client):
    return [l["text"] for l in client.log_lines(0)["lines"]]


def rolls_shown(lines):
    """The numbers of the rolls the client was shown: "RC", a turn start's last roll and the roll it
    drew, a rejoin's."""
    seen = set()
    for en in ("RC", "UTS", "RJT_GTI"):
        for d in messages(lines, en):
            for key in ("rn", "drawnRn"):
                if isinstance(d.get(key), int) and d[key] >= 0:
                    seen.add(d[key])
    return seen


def result_of(lines, table_id):
    for d in messages(lines, "WD"):
        if d.get("tbid") == table_id:
            return d
    return None


def expected_mark(log, seen, away):
    """The mark of an honest game: every roll of the log shown, unless the client was away."""
    m = len(log)
    rolls = f"{m} roll" if m == 1 else f"{m} rolls"
    if not away:
        return f"Dice verified: {rolls}"
    k = len([e for e in log if e["n"] not in seen])
    return f"Dice checked: {m - k} of {rolls} ({k} while away)"


def wait_mark(client, timeout=20):
    return client.wait(lambda x: (x.find(name="DiceProofMarkText") or {}).get("text"), timeout,
                       "the dice mark")


def close_advert(c):
    """An interstitial may cover the result card after a game; its close button comes later."""
    try:
        c.wait(lambda x: bool((x.find(name="SandboxAd") or {}).get("shown")), 4, "an advert")
    except E2EError:
        return
    c.wait(lambda x: x.try_tap("AdClose"), 30, "the advert's close button")
    c.wait(lambda x: not x.find(name="SandboxAd"), 10, "the advert to close")


def check_mark_shown(client):
    """The mark shows on the card and a tap opens the roll panel; the panel closes again."""
    mark = client.find(name="DiceProofMark")
    assert mark["scale"][0] == 1, mark
    client.tap("DiceProofMark")
    client.wait(lambda x: x.find(name="DiceProofPanel")["scale"][0] == 1, 5, "the roll panel")
    heads = [client.find(name=f"SeatHead{i}")["text"] for i in range(4)]
    client.tap("DiceProofClose")
    client.wait(lambda x: x.find(name="DiceProofPanel")["scale"][0] == 0, 5, "the panel to close")
    return heads


def finish(game, lines=None, away=False):
    """The result: the mark the record's rolls give, as the client was shown them."""
    c = game.client
    lines = lines if lines is not None else all_lines(c)
    wd = c.wait(lambda x: result_of(all_lines(x), game.table_id), 20, "the winner message")
    log = wd["diceReveal"]["log"]
    assert log and all(e["derived"] for e in log), log
    want = expected_mark(log, rolls_shown(lines + all_lines(c)), away)
    mark = wait_mark(c)
    if mark != want:
        raise E2EError(f"the card shows {mark!r}, the game's rolls give {want!r}")
    close_advert(c)
    return mark, log


# --- known rolls: the scheme of server/README.md ("Verifiable dice")

def _id(table_id):
    t = table_id.encode()
    return bytes([len(t)]) + t


def _derive(secret, table_id, seeds, n):
    for block in range(1000):
        msg = bytes([1]) + _id(table_id) + b"".join(bytes.fromhex(s) if s else bytes(16) for s in seeds) \
            + n.to_bytes(4, "big") + block.to_bytes(4, "big")
        for b in hmac.new(secret, msg, hashlib.sha256).digest():
            if b < 252:
                return b % 6 + 1
    raise AssertionError("no roll")


def secret_for_rolls(table_id, own_seed, own_seat, bot_seats, wanted):
    """A table secret for which rolls 0, 1, ... are as `wanted` (a value, or a set of values, for
    each) at a table of this client (its seed `own_seed`) and bots, whose seeds follow from the
    secret."""
    wanted = [w if isinstance(w, (set, frozenset)) else {w} for w in wanted]
    for _ in range(500000):
        secret = os.urandom(32)
        seeds = ["", "", "", ""]
        seeds[own_seat] = own_seed
        for si in bot_seats:
            seeds[si] = hmac.new(secret, bytes([2]) + _id(table_id) + bytes([si]),
                                 hashlib.sha256).digest()[:16].hex()
        if all(_derive(secret, table_id, seeds, n) in w for n, w in enumerate(wanted)):
            return secret.hex()
    raise AssertionError(f"no secret found for rolls {wanted}")


def known_rolls(server, seed, seats, wanted):
    """Makes the next table of `server` roll `wanted` first, for a client of seed `seed` at seat 0
    (started with `--test-dice-seed`); answers the table's id."""
    table_id = "known" + secrets.token_hex(6)
    bots = [2] if seats == 2 else [1, 2, 3]
    server.control("fairdice", {"tableId": table_id,
                                "secret": secret_for_rolls(table_id, seed, 0, bots, wanted)})
    return table_id


def run_side_by_side(scenarios):
    """Runs independent scenarios (each with its own server and client) at once; answers their
    results by name, raising the first failure after all have ended."""
    results, errors = {}, []

    def run(fn):
        start = time.monotonic()
        try:
            results[fn.__name__] = fn()
        except Exception as e:  # reported after every scenario has ended
            errors.append((fn.__name__, e, traceback.format_exc()))
        print(f"{fn.__name__}: {time.monotonic() - start:.1f} s", flush=True)

    threads = [threading.Thread(target=run, args=(fn,)) for fn in scenarios]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name, e, tb in errors:
        print(f"--- {name} failed:\n{tb}")
    if errors:
        raise E2EError(f"{errors[0][0]}: {errors[0][1]}")
    return results
