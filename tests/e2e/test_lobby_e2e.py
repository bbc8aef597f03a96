"""The lobby against the reference server: name, coins and picture; play online with its fee and
prizes; a private room created by one client and joined by a second through the room code; a game
against a bot from "1vs1" to its result and back to the lobby."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server, shown, text  # noqa: E402


def lobby_shows_the_user(client, server):
    client.wait_screen("Dashboard", 60)
    # The lobby can be on screen before the sign-in's reply has named the user.
    uid = client.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")
    me = next(u for u in server.control("users")["users"] if u["_id"] == uid)
    client.wait(lambda c: text(c, "Canvas/userName") == me["un"], 10, "the user's name")
    assert text(client, "Canvas/userChips") == str(me["coins"]), text(client, "Canvas/userChips")
    # The picture the server names in "pp" comes from the server itself and shows.
    client.wait(lambda c: (c.find(path="Canvas/Profile/profilePicture") or {}).get("sprite", "")
                .startswith("web/"), 20, "the downloaded picture")
    return me


def main():
    shots = os.environ.get("LUDO_SCREENSHOTS") or tempfile.mkdtemp(prefix="ludo-lobby-shots-")
    with Server() as server:
        server.control("timing", {"botWaitMs": 500, "loadDelayMs": 300, "startDelayMs": 300})
        with Client(server) as a, Client(server) as b:
            lobby_shows_the_user(a, server)
            a.screenshot(os.path.join(shots, "lobby.png"))

            # Play online: the fee list opens the screen with level 0's fee and prizes.
            a.tap("OnlineMulitPlayer")
            a.wait(lambda c: shown(c, "Canvas/PlayOnlineCotroller/popup"), 10, "play online")
            level = {"boot": 10, "twoPlayers": 20, "fourPayers": 30}  # the server's default list
            assert text(a, "Canvas/PlayOnlineCotroller/popup/entryAmountText") == str(level["boot"])
            assert text(a, "Canvas/PlayOnlineCotroller/popup/twoWinText") == f"win \n{level['twoPlayers']}"
            assert text(a, "Canvas/PlayOnlineCotroller/popup/fourPlayerText") == f"win \n{level['fourPayers']}"
            a.screenshot(os.path.join(shots, "play_online.png"))
            a.tap(path="Canvas/PlayOnlineCotroller/popup/ClosePlayOnline")
            a.wait(lambda c: not shown(c, "Canvas/PlayOnlineCotroller/bg"), 10, "play online closed")

            # Private room: A draws a code and creates the room, B types the code and joins.
            a.tap("PlayWithFriends")
            a.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/popup"), 10, "friends")
            a.screenshot(os.path.join(shots, "play_with_friends.png"))
            a.tap("twoPlayer")
            a.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/InvitePopup"), 10, "invite")
            code = text(a, "Canvas/PlayWithFriendsController/InvitePopup/joinCodeText")
            assert code and len(code) == 5, code
            a.screenshot(os.path.join(shots, "room_code.png"))
            a.tap("createRoom")
            # The connecting panel covers the lobby until the table screen replaces it.
            assert shown(a, "Canvas/connectingScreen") or a.screen() != "Dashboard"

            def private_table(seated):
                for t in server.control("tables")["tables"]:
                    if t["kind"] == "private" and t["code"] == code:
                        return len([s for s in t["seats"] if not s["left"]]) >= seated and t
                return None

            a.wait(lambda c: private_table(1), 20, f"private table {code}")

            lobby_shows_the_user(b, server)
            b.tap("PlayWithFriends")
            b.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/popup"), 10, "friends (B)")
            b.tap("Join")
            b.wait(lambda c: shown(c, "Canvas/PlayWithFriendsController/JoinPopup"), 10, "join")
            b.type("joinCodeInput", code.lower())  # typed in lower case, sent in upper case
            b.tap("joinRoom")
            table = b.wait(lambda c: private_table(2), 20, f"B seated at {code}")
            uids = {s["uid"] for s in table["seats"]}
            assert len(uids) == 2, table

        # Play online against a bot to the result and back: "1vs1" seats the player at a public
        # table; the server places three tokens home and one a step before, so the first roll of
        # 1 ends the game.
        server.control("timing", {"startDelayMs": 2500, "botWaitMs": 300, "botDelayMs": 200,
                                  "moveStepMs": 30})
        with Client(server) as c:
            me = lobby_shows_the_user(c, server)
            c.tap("OnlineMulitPlayer")
            c.wait(lambda x: shown(x, "Canvas/PlayOnlineCotroller/popup"), 10, "play online")
            c.tap("1vs1")
            c.wait_screen("LudoPlay", 30)

            def my_table():
                for t in server.control("tables")["tables"]:
                    mine = [s for s in t["seats"] if s["uid"] == me["_id"]]
                    if t["kind"] == "normal" and mine and len(t["seats"]) == 2:
                        return t, mine[0]["si"]
                return None

            table, si = c.wait(lambda x: my_table(), 20, "a public table with a bot")
            server.control("tokens", {"tbid": table["_id"], "si": si, "positions": [57, 57, 57, 56],
                                      "winScore": 1000})

            def my_roll():
                for t in server.control("tables")["tables"]:
                    turn = t["_id"] == table["_id"] and t["turn"]
                    if turn and turn["si"] == si and turn["stage"] == "roll":
                        return True
                return False

            c.wait(lambda x: my_roll(), 30, "the player's turn")
            server.control("dice", {"values": [1], "tbid": table["_id"]})
            dice = c.find(name="Player1")["path"] + "/diceObject/Dice"
            c.wait(lambda x: x.try_tap(path=dice), 10, "the die to be pressable")
            result = c.wait(lambda x: shown(x, c.find(name="ResultScreen")["path"]) and
                            x.find(name="ResultScreen"), 30, "the result")
            reward = text(c, result["path"] + "/ResultReward")
            assert reward == "20", reward  # two seats: twice the fee of 10
            c.screenshot(os.path.join(shots, "result.png"))
            c.tap(path=result["path"] + "/exittimrOutUser")
            c.wait_screen("Dashboard", 30)
            c.wait(lambda x: text(x, "Canvas/userChips") == str(me["coins"] - 10 + 20), 10,
                   "the prize in the lobby's coins")
    print("lobby e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"lobby e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
