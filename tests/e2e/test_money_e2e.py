"""Money against the reference server: a refused "1vs1" leaves the lobby usable; a coin pack bought
while the connection is down is credited once after the reconnection; one bought and then cut off
by killing the app is credited once after the restart, also when the store's answer never reached
the app; a forged receipt and a replayed one credit
nothing. Screenshots of the buy-coins popup and the sandbox store go to LUDO_SCREENSHOTS."""

import json
import os
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server, wait_until  # noqa: E402

IAP_COINS = 15000


def node(c, name=None, path=None):
    return c.find(name=name, path=path) or {}


def shown(c, name=None, path=None):
    n = node(c, name, path)
    return bool(n.get("shown")) and n.get("scale", [0])[0] == 1.0


def coins(server, uid):
    return next(u for u in server.control("users")["users"] if u["_id"] == uid)["coins"]


def logged(c, fragment, since):
    return any(fragment in line["text"] for line in c.log_lines(since)["lines"])


def mark(c):
    return c.log_lines(1 << 62)["next"]


def signed_in_again(c, since):
    return logged(c, 'RECEIVE :: </color>{"en":"SP"', since)


def stay(server, uid, want, seconds=1.5):
    """The balance stays `want` for a while (a second credit would show by then)."""
    try:
        wait_until(lambda: coins(server, uid) != want, seconds, "a change")
    except E2EError:
        return
    raise E2EError(f"coins went from {want} to {coins(server, uid)}")


def open_store_dialog(c):
    c.tap("AddCoins")  # the "+" beside the coins
    c.wait(lambda c: shown(c, "buyCoinsPopup"), what="the buy-coins popup")
    c.wait(lambda c: "79" in node(c, "coinsByIAPButtonText").get("text", ""), what="the price")
    c.tap("coinsByIAPButton")
    c.wait(lambda c: shown(c, "SandboxStore"), what="the store's dialog")


def stored_text(data_dir, key):
    with sqlite3.connect(os.path.join(data_dir, "prefs.db")) as db:
        row = db.execute("SELECT sval FROM prefs WHERE key = ?", (key,)).fetchone()
    return row[0] if row else ""


def stored_pending(data_dir):
    text = stored_text(data_dir, "PENDING_PURCHASES")
    return json.loads(text) if text else []


def plant_pending(data_dir, purchases):
    """Writes pending purchases into the stopped client's stored settings."""
    db = sqlite3.connect(os.path.join(data_dir, "prefs.db"))
    db.execute("INSERT OR REPLACE INTO prefs (key, is_int, ival, sval) VALUES (?, 0, 0, ?)",
               ("PENDING_PURCHASES", json.dumps(purchases)))
    db.commit()
    db.close()


def lobby(c):
    c.wait_screen("Dashboard", 60)
    # The lobby can be on screen before the sign-in's reply, and its own switch to the lobby
    # follows the reply.
    c.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")
    time.sleep(1.5)


def main():
    shots = os.environ.get("LUDO_SCREENSHOTS") or tempfile.mkdtemp(prefix="ludo-money-shots-")
    with Server() as server:
        with Client(server) as c:
            lobby(c)
            uid = c.state()["GS"]["userinfo"]["ID"]
            server.control("user", {"uid": uid, "coins": 0})

            # A refused "1vs1": the buy-coins popup opens over a lobby that still works.
            c.tap("OnlineMulitPlayer")
            c.wait(lambda c: shown(c, "1vs1"), what="the play-online screen")
            c.tap("1vs1")
            c.wait(lambda c: shown(c, "buyCoinsPopup"), what="the buy-coins popup")
            c.wait(lambda c: not shown(c, path="Canvas/connectingScreen"), 5,
                   "the connecting panel to go")
            time.sleep(0.6)  # the popup's opening
            c.screenshot(os.path.join(shots, "shop_buy_coins.png"))
            c.tap("CloseRewardScreen")
            c.wait(lambda c: not shown(c, "buyCoinsPopupBG"), what="the popup to close")
            c.tap(path="Canvas/PlayOnlineCotroller/popup/ClosePlayOnline")
            c.wait(lambda c: not shown(c, path="Canvas/PlayOnlineCotroller/bg"), what="closed")
            c.tap("PlayWithFriends")
            c.wait(lambda c: shown(c, path="Canvas/PlayWithFriendsController/popup"), 10,
                   "the lobby answering taps")
            c.tap(path="Canvas/PlayWithFriendsController/popup/ClosePlayWithFriends")
            c.wait(lambda c: not shown(c, path="Canvas/PlayWithFriendsController/bg"), what="closed")
            if server.control("tables")["tables"]:
                raise E2EError("a refused request left a table behind")

            # Bought while the connection is down: credited once after the reconnection.
            open_store_dialog(c)
            c.screenshot(os.path.join(shots, "shop_sandbox_store.png"))
            since = mark(c)
            server.control("disconnect", {"uid": uid, "mode": "drop"})
            c.tap("StoreBuy")
            c.wait(lambda c: logged(c, "purchased: ludo_coinpack_1", since), what="the purchase")
            c.wait(lambda c: signed_in_again(c, since), 30, "the sign-in after the drop")
            wait_until(lambda: coins(server, uid) == IAP_COINS, 20, "the credit")
            c.wait(lambda c: logged(c, "consumed", since), what="the store to finish it")
            since = mark(c)
            server.control("disconnect", {"uid": uid, "mode": "drop"})
            c.wait(lambda c: signed_in_again(c, since), 30, "another sign-in")
            stay(server, uid, IAP_COINS)
            if logged(c, '"type":"iap"', since):
                raise E2EError("a settled purchase was sent again")

            # Bought while the server has sent the player away, then the app is killed before
            # it heard of it. The store's dialog lies above the "Reconnecting.." overlay that
            # covers the lobby from the kick on; the kill comes before the client's own
            # reconnection (its check runs a second after the drop) could send the credit.
            open_store_dialog(c)
            since = mark(c)
            server.control("disconnect", {"uid": uid, "mode": "kick"})
            c.wait(lambda c: logged(c, "disconnect reason : io server disconnect", since),
                   what="the client to see the kick")
            c.tap("StoreBuy")
            c.wait(lambda c: logged(c, "purchase SBX-", since) and logged(c, "pending", since),
                   what="the pending purchase")
            c.kill()
            stay(server, uid, IAP_COINS, 0.5)
            kept = stored_pending(c.data_dir)
            if len(kept) != 1:
                raise E2EError(f"pending purchases after the kill: {kept}")
            c.start()
            lobby(c)
            wait_until(lambda: coins(server, uid) == 2 * IAP_COINS, 20, "the credit after a kill")
            since = mark(c)
            server.control("disconnect", {"uid": uid, "mode": "drop"})
            c.wait(lambda c: signed_in_again(c, since), 30, "the sign-in after the restart")
            stay(server, uid, 2 * IAP_COINS)
            c.wait(lambda c: c.state()["GS"]["userinfo"]["Chips"] == 2 * IAP_COINS,
                   what="the balance on the client")
            if stored_pending(c.data_dir):
                raise E2EError("a credited purchase is still pending")

            # The store completed a purchase whose answer never reached the app (killed first):
            # the store hands it over after the next sign-in, and it is credited once.
            c.kill()
            lost = server.http("POST", "/sandbox/store/purchase",
                               {"productId": "ludo_coinpack_1", "account": uid})
            c.start()
            lobby(c)
            wait_until(lambda: coins(server, uid) == 3 * IAP_COINS, 20, "the store's own hand-over")
            c.wait(lambda c: logged(c, f"purchase {lost['purchaseId']} credited", 0),
                   what="its acknowledgement")
            stay(server, uid, 3 * IAP_COINS)
            # The store shows an account's purchases to the holder of its token only.
            mine = {"account": uid, "at": stored_text(c.data_dir, "UAT")}
            wait_until(lambda: not server.http("POST", "/sandbox/store/purchases",
                                               mine)["purchases"], 10,
                       "the store to have nothing unfinished")

            # A forged receipt (the old sandbox format, signed with the key once compiled into
            # the client) and a replay of the receipt credited above credit nothing.
            c.stop()
            forged = ("ludo_coinpack_1.order-0001."
                      "d429c5fe90f0cd19122f3ddd49865fd022208933753d2cfb027fd505cfed3cd6")
            plant_pending(c.data_dir, [
                {"productId": "ludo_coinpack_1", "purchaseId": "order-0001", "receipt": forged},
                kept[0],
            ])
            c.start()
            lobby(c)
            c.wait(lambda c: logged(c, "purchase order-0001 refused: forged", 0),
                   what="the forged receipt's refusal")
            c.wait(lambda c: logged(c, f"purchase {kept[0]['purchaseId']} credited", 0),
                   what="the replay's acknowledgement")
            stay(server, uid, 3 * IAP_COINS)
            if stored_pending(c.data_dir):
                raise E2EError("a refused or replayed receipt is still pending")
    print("money e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
