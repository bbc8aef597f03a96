"""Coming back, at the server's default timings: the daily reward's popup at the first lobby,
claimed once (the balance the server answers shown, the claim not offered again, nor the popup
after a restart); a name refused by the rule and one accepted, shown in the lobby and the
profile; a public game against a bot played to its result and back to the lobby; then the
profile's totals count it, its history lists it first with its dice mark (also after a restart
of the app), and this week's leaderboard lists the player under the new name."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dice_play import play_to_result  # noqa: E402
from harness import ROOT, Client, E2EError, Server  # noqa: E402
from table_play import TableGame  # noqa: E402

SHOTS = os.path.join(ROOT, "docs", "screenshots")
NEAR_END = [20, 20, 20, 20]


def shown(client, name):
    node = client.find(name=name)
    return bool(node and node.get("shown") and node["scale"][0] == 1.0)


def closed(client, name):
    node = client.find(path=name) if "/" in name else client.find(name=name)
    return bool(node) and node["scale"][0] == 0


def text(client, name):
    node = client.find(name=name)
    return node.get("text") if node else None


def wait_text(client, name, check, what, timeout=15):
    return client.wait(lambda c: (t := text(c, name)) is not None and check(t) and t, timeout, what)


def tap(client, name, what=None):
    """A tap as a finger makes it: once nothing (a closing popup's veil) lies over the node."""
    try:
        client.wait(lambda c: c.try_tap(name=name), 10, what or name)
    except E2EError:
        raise E2EError(f"{what or name}: {client.request('tap', name=name).get('error')}")


def claim_daily(client, server):
    client.wait_screen("Dashboard", 60)
    uid = client.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the signed-in user")
    client.wait(lambda c: shown(c, "DailyReward"), 20, "the daily reward popup")
    before = next(u for u in server.control("users")["users"] if u["_id"] == uid)["coins"]
    wait_text(client, "DailyRewardStatus", lambda t: t.startswith("Today: 50 coins"), "day 1")
    client.screenshot(os.path.join(SHOTS, "daily_reward.png"))
    client.wait(lambda c: c.try_tap(name="ClaimDailyReward"), 10, "the claim button")
    status = wait_text(client, "DailyRewardStatus", lambda t: t.startswith("+"), "the credit")
    after = next(u for u in server.control("users")["users"] if u["_id"] == uid)["coins"]
    assert after == before + 50, (before, after)
    assert status == f"+50 coins! Balance: {after}", status
    client.wait(lambda c: text(c, "userChips") == str(after), 5, "the lobby's balance")
    # Claimed: the button no longer claims, and the track marks the day.
    assert not client.find(name="ClaimDailyReward").get("enabled", True)
    assert client.find(path=client.find(name="Day0")["path"] + "/Claimed")["scale"][0] == 1
    tap(client, "CloseDailyReward")
    client.wait(lambda c: closed(c, "DailyReward"), 5, "the popup to close")
    return uid, after


def edit_name(client, server, uid):
    client.wait(lambda c: c.try_tap(name="Profile"), 10, "the avatar")
    client.wait(lambda c: c.try_tap(name="EditName"), 10, "the edit button")
    client.wait(lambda c: shown(c, "EditProfile"), 5, "the name popup")
    old = next(u for u in server.control("users")["users"] if u["_id"] == uid)["un"]
    client.type("NameInput", "No_Signs!")
    tap(client, "SaveName")
    wait_text(client, "EditStatus", lambda t: "3 to 16 letters" in t, "the rule")
    assert next(u for u in server.control("users")["users"] if u["_id"] == uid)["un"] == old
    client.type("NameInput", "  Asha 42 ")
    tap(client, "SaveName")
    wait_text(client, "EditStatus", lambda t: t == "Saved.", "the saved name")
    assert next(u for u in server.control("users")["users"] if u["_id"] == uid)["un"] == "Asha 42"
    assert text(client, "uNameText") == "Asha 42"
    assert text(client, "userName") == "Asha 42"
    tap(client, "CloseEdit")
    client.wait(lambda c: closed(c, "EditProfile"), 5, "the name popup to close")
    tap(client, "CloseScreen")


def play_one(client, server):
    game = TableGame(server, client)
    game.sit_down(defaults=True)
    bot = 2 - game.seat
    game.place({game.seat: NEAR_END, bot: NEAR_END}, win_score=86)
    play_to_result(game, 150)
    rank, entry = game.check_result()
    mark = client.wait(lambda c: (text(c, "DiceProofMarkText") or "").startswith("Dice ") and
                       text(c, "DiceProofMarkText"), 20, "the dice mark")
    game.close_advert()
    client.tap(path=client.find(name="ResultScreen")["path"] + "/exittimrOutUser")
    client.wait_screen("Dashboard", 30)
    return game, rank, mark


def check_history(client, rank, mark, shot=None):
    tap(client, "Profile", "the avatar")
    tap(client, "OpenHistory", "the history button")
    client.wait(lambda c: shown(c, "History"), 5, "the history")
    first = client.find(path=client.find(name="HistoryEntry0")["path"] + "/Text")["text"]
    place = "1st of 2" if rank == 1 else "2nd of 2"
    assert "Online" in first and place in first and mark in first, first
    if shot:
        client.screenshot(shot)
    tap(client, "CloseHistory")
    client.wait(lambda c: closed(c, "History"), 5, "the history to close")


def watch_replay(client, mark, shot):
    """The newest game played again from the history (the profile open) to its result card."""
    tap(client, "OpenHistory", "the history button")
    client.wait(lambda c: shown(c, "History"), 5, "the history")
    replay = client.find(name="HistoryEntry0")["path"] + "/Replay"
    client.wait(lambda c: c.try_tap(path=replay), 10, "the replay button")
    client.wait_screen("LudoPlay", 30)
    client.wait(lambda c: shown(c, "ReplayBar"), 10, "the replay bar")
    client.wait(lambda c: text(c, "ReplayProgress") == "Replay", 10, "the replay running")
    client.wait(lambda c: closed(c, "winTargetPopup"), 15, "the table's start")
    time.sleep(3)  # a few moves in
    client.screenshot(shot)
    tap(client, "ReplaySpeed")  # x2 for the rest
    client.wait(lambda c: shown(c, "ResultScreen"), 180, "the replay's result card")
    wait_text(client, "DiceProofMarkText", lambda t: t == mark, "the game's dice mark")
    assert not shown(client, "PlayAgain"), "a replay offers no new game"
    tap(client, "ReplayLeave")
    client.wait_screen("Dashboard", 30)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    started = time.monotonic()
    with Server() as server, Client(server) as client:
        uid, _ = claim_daily(client, server)
        edit_name(client, server, uid)
        game, rank, mark = play_one(client, server)
        # Back in the lobby the track is asked again: nothing is due, so no popup.
        time.sleep(2)
        assert not shown(client, "DailyReward")

        check_history(client, rank, mark, os.path.join(SHOTS, "history.png"))
        wins = 1 if rank == 1 else 0
        stats = wait_text(client, "Stats", lambda t: t.startswith("Games 1"), "the totals")
        assert f"Wins {wins}" in stats, stats
        client.screenshot(os.path.join(SHOTS, "profile_stats.png"))
        tap(client, "CloseScreen")
        client.wait(lambda c: closed(c, "Canvas/ProfileController/popup"), 5, "the profile to close")

        client.wait(lambda c: c.try_tap(name="OpenLeaderboard"), 10, "the leaderboard button")
        me = wait_text(client, "LeaderboardMe", lambda t: "Asha 42" in t, "the own row")
        assert me.startswith("#") and f"{wins} {'win' if wins == 1 else 'wins'} " in me, me
        client.wait(lambda c: c.find(name="Leaderboard")["scale"][0] == 1, 5, "the board open")
        rows = [text(client, f"BoardRow{i}") or "" for i in range(3)]
        assert any("Asha 42" in r for r in rows), rows
        client.screenshot(os.path.join(SHOTS, "leaderboard.png"))
        tap(client, "CloseLeaderboard")

        # A new run: the history is still there, and the reward already claimed is not offered.
        client.restart()
        client.wait_screen("Dashboard", 60)
        client.wait(lambda c: (text(c, "DailyRewardStatus") or "").startswith("Next reward in"), 20,
                    "the track's answer")
        assert not shown(client, "DailyReward")
        check_history(client, rank, mark)
        # Its moves were kept with it: the game is played again to its result.
        watch_replay(client, mark, os.path.join(SHOTS, "replay.png"))
    print(f"progress e2e: rank {rank}, {mark}; {time.monotonic() - started:.0f} s")
    print("progress e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"progress e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
