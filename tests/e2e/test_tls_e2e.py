"""Sign-in and a game over TLS. The reference server serves both ports with a certificate made
for the test (openssl); the client, trusting the test's authority, signs up as a new guest, signs
in with Google from the profile (the ID token fetched from the server's sandbox identity provider
over https), signs in again after a drop, plays a public two-seat game against a bot to its
result, and on its next launch signs in again with Google as the same account. Its traffic log
shows no credential."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server  # noqa: E402
from table_play import TableGame, shown  # noqa: E402

SEND = "<color=blue>Send : </color>"
TAIL = "<color=blue> event Name: </color>"
MAIL = "asha.tls@mail.example"


def sign_ups(client):
    out = []
    for line in client.log_lines(0)["lines"]:
        text = line["text"]
        if SEND in text and TAIL in text:
            request = json.loads(text[text.index(SEND) + len(SEND):text.rindex(TAIL)])
            if request["en"] == "SP":
                out.append(request["data"])
    return out


def seq_of(client, fragment, since):
    """The log sequence number after the first line since `since` that holds `fragment`."""
    for line in client.log_lines(since)["lines"]:
        if fragment in line["text"]:
            return line["seq"] + 1
    return None


def user(server, uid):
    return next((u for u in server.control("users")["users"] if u["_id"] == uid), None)


def main():
    with Server(tls=True) as server:
        with Client(server, args=["--google-account", MAIL]) as client:
            game = TableGame(server, client)
            client.wait_screen("Dashboard", 60)
            uid = client.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the new guest")
            if user(server, uid)["ult"] != "guest":
                raise E2EError(f"not a guest: {user(server, uid)}")

            # The profile's Google button signs in with the Google account.
            client.wait(lambda c: c.find(name="Profile"), 20, "the lobby's avatar")
            client.tap("Profile")
            client.wait(lambda c: shown(c, "Canvas/ProfileController/popup"), 15, "the profile")
            client.tap("GoogleLogin")
            client.wait(lambda c: c.state()["GS"]["userinfo"]["Ult"] == "google", 20,
                        "the Google sign-in")
            uid = client.state()["GS"]["userinfo"]["ID"]
            if (user(server, uid) or {}).get("ult") != "google":
                raise E2EError(f"the server does not hold the Google account: {user(server, uid)}")
            google = [d for d in sign_ups(client) if d["ult"] == "google"]
            if not google or google[0]["oft"] != "***":
                raise E2EError(f"the Google sign-up carried no identity token: {google}")
            # A drop: the sign-in again names the Google account and proves it with its token.
            # Its reply loads the lobby again, and the lobby's "IC" closes "Reconnecting..".
            since = client.log_lines()["next"]
            server.control("disconnect", {"uid": uid})
            step = since
            for fragment in ("RLR TRUE", 'RECEIVE :: </color>{"en":"SP"',
                             "screen loaded: Dashboard", '{"en":"IC"'):
                step = client.wait(lambda c: seq_of(c, fragment, step), 30, fragment)
            if not (user(server, uid) or {}).get("connected"):
                raise E2EError(f"the Google account did not sign in again: {user(server, uid)}")
            log = "\n".join(l["text"] for l in client.log_lines(0)["lines"])
            if MAIL in log or "eyJ" in log:
                raise E2EError("the traffic log shows the e-mail or the identity token")

            # A game to its result: the player's last token two cells from home, a 2 to roll.
            client.try_tap(path="Canvas/ProfileController/popup/CloseScreen")  # if still open
            game.sit_down()
            bot = 2 - game.seat
            game.place({game.seat: [55, 57, 57, 57], bot: [1, 1, 1, 1]})
            game.queue_dice([2])
            game.play_until(game.result_shown, 90)
            rank, entry = game.check_result()
            if rank != 1:
                raise E2EError(f"rank {rank}: {entry}")

            # The next launch signs in silently with Google, again over TLS, as the same user.
            client.restart()
            client.wait_screen("Dashboard", 60)
            again = client.wait(lambda c: c.state()["GS"]["userinfo"]["ID"], 20, "the sign-in")
            if again != uid:
                raise E2EError(f"the second launch signed in as {again}, not {uid}")
            print(f"tls: Google account {uid} won with score {entry['score']}, "
                  f"signed in again with Google on the next launch")
    print("tls e2e: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except E2EError as e:
        print(f"tls e2e failed: {e}", file=sys.stderr)
        sys.exit(1)
