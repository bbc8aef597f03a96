"""A player without coins tops up and spends: the server's "ERROR" opens the buy-coins popup, four
rewarded sandbox adverts watched to their end earn the advert credit once (one closed early counts
for nothing, and the next can still be watched), the sandbox store sells the
coin pack (the server checks its receipt), the power shop sells a pack of dice powers, and the
player rolls with one of those powers at a table; after the game an interstitial shows."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server, wait_until  # noqa: E402

ADS_COINS, IAP_COINS = 5000, 15000


def node(c, name):
    return c.find(name) or {}


def shown(c, name):
    return bool(node(c, name).get("shown"))


def chips(c):
    return c.state()["GS"]["userinfo"]["Chips"]


def user(server, uid):
    return next(u for u in server.control("users")["users"] if u["_id"] == uid)


def received(c, event, since):
    """The "data" of every "res" event `event` logged since `since`."""
    out = []
    for line in c.log_lines(since)["lines"]:
        text = line["text"]
        if "RECEIVE :: " not in text:
            continue
        try:
            msg = json.loads(text.split("RECEIVE :: ", 1)[1].replace("</color>", ""))
        except ValueError:
            continue
        if msg.get("en") == event:
            out.append(msg.get("data"))
    return out


def watch_rewarded_advert(c):
    c.wait(lambda c: node(c, "coinsByAdButton").get("enabled"), what="a rewarded advert to load")
    c.tap("coinsByAdButton")
    c.wait(lambda c: shown(c, "SandboxAd"), what="the rewarded advert")
    c.step(6 * 60)  # its countdown runs out: the reward is paid
    c.tap("AdClose")
    c.step(2)


def main():
    with Server() as server:
        server.control("timing", {"botDelayMs": 200, "botWaitMs": 300, "loadDelayMs": 200,
                                  "startDelayMs": 200, "moveStepMs": 20, "moveSettleMs": 100,
                                  "passDelayMs": 100, "icDelayMs": 100, "captureDelayMs": 100})
        with Client(server, manual_clock=True) as c:
            c.wait_screen("Dashboard", 60)
            # The sign-in's reply comes in real time, whatever the client's clock: the lobby can
            # be on screen before it, and its own switch to the lobby follows it.
            uid = c.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")
            c.step(60)
            server.control("user", {"uid": uid, "coins": 0})

            # No coins for a power pack: the server's "ERROR" opens the buy-coins popup.
            c.tap("PowerShop")
            c.wait(lambda c: shown(c, "ShopScreen"), what="the power shop")
            c.tap("BuyButton")
            c.wait(lambda c: shown(c, "buyCoinsPopup"), what="the buy-coins popup")
            c.wait(lambda c: node(c, "coinsByAdButtonText").get("text") == "0 of 4 watched",
                   what="the advert offer")

            for watched in range(1, 5):
                watch_rewarded_advert(c)
                if watched < 4:
                    want = f"{watched} of 4 watched"
                    c.wait(lambda c: node(c, "coinsByAdButtonText").get("text") == want,
                           what=f"the caption {want}")
                if watched == 1:
                    # Closed before its end: nothing counts, and the next advert can be watched.
                    c.wait(lambda c: node(c, "coinsByAdButton").get("enabled"),
                           what="a rewarded advert to load")
                    c.tap("coinsByAdButton")
                    c.wait(lambda c: shown(c, "SandboxAd"), what="the rewarded advert")
                    c.step(2 * 60)
                    c.tap("AdClose")
                    c.step(60)
                    if node(c, "coinsByAdButtonText").get("text") != "1 of 4 watched":
                        raise E2EError("an advert closed early counted")
            c.wait(lambda c: chips(c) == ADS_COINS, what="the advert credit")
            c.step(120)
            if chips(c) != ADS_COINS or user(server, uid)["coins"] != ADS_COINS:
                raise E2EError("the advert credit was paid more than once")
            c.wait(lambda c: "5" in node(c, "userChips").get("text", ""), what="the lobby balance")
            c.wait(lambda c: not shown(c, "buyCoinsPopup"), what="the popup to close")

            # The coin pack from the store; the server credits it against the signed receipt.
            server.control("send", {"uid": uid, "en": "ERROR", "data": {"msg": "top up"}})
            c.wait(lambda c: shown(c, "buyCoinsPopup"), what="the buy-coins popup again")
            c.tap("coinsByIAPButton")
            c.wait(lambda c: shown(c, "SandboxStore"), what="the store's dialog")
            c.tap("StoreBuy")
            c.wait(lambda c: chips(c) == ADS_COINS + IAP_COINS, what="the store credit")
            # The popup's dimmed backdrop covers the lobby until its close animation ends.
            c.wait(lambda c: not shown(c, "buyCoinsPopupBG"), what="the popup's backdrop to go")

            # A power pack from the shop.
            before = user(server, uid)["evenPower"]
            c.tap("PowerShop")
            c.wait(lambda c: shown(c, "ShopScreen"), what="the power shop")
            c.tap("BuyButton")
            c.wait(lambda c: not shown(c, "ShopScreen"), what="the shop to close on UC")
            bought = user(server, uid)["evenPower"]
            if bought <= before:
                raise E2EError(f"evenPower {before} -> {bought}: the pack was not bought")


            # A table: roll with the even power on the own turn; the game ends with that move.
            c.tap("OnlineMulitPlayer")
            c.wait(lambda c: shown(c, "1vs1"), what="the play-online screen")
            c.tap("1vs1")
            c.wait_screen("LudoPlay", 60)
            c.wait(lambda c: shown(c, "diceCases"), timeout=90, what="the own turn")
            table = next(t for t in server.control("tables")["tables"]
                         if any(s.get("uid") == uid for s in t.get("seats", [])))
            seat = next(s for s in table["seats"] if s.get("uid") == uid)
            server.control("tokens", {"tbid": table["_id"], "si": seat["si"],
                                      "positions": [1, 1, 1, 1], "winScore": 1})
            since = c.log_lines(1 << 62)["next"]
            c.tap("evenRoll")
            rolls = c.wait(lambda c: received(c, "RC", since), what="the roll")
            if rolls[0]["diceValue"] % 2:
                raise E2EError(f"an even roll gave {rolls[0]['diceValue']}")
            wait_until(lambda: user(server, uid)["evenPower"] == bought - 1, 10,
                       "the power to be used")
            # A free choice of tokens waits for a tap; a forced one moves by itself.
            c.try_tap("B1")
            c.wait(lambda c: received(c, "WD", since), timeout=60, what="the result")

            # Well past the first-advert time and no interstitial closed yet: one shows after the
            # game, and its close button comes after a few seconds.
            c.wait(lambda c: shown(c, "SandboxAd"), timeout=30, what="the interstitial")
            if c.try_tap("AdClose"):
                raise E2EError("the interstitial could be closed at once")
            c.step(4 * 60)
            c.tap("AdClose")
            c.wait(lambda c: not c.find("SandboxAd"), what="the interstitial to close")

if __name__ == "__main__":
    main()
