"""Start-up against the reference server: the configuration is fetched, the archive loaded and the
socket connection opened, with the state on the automation port; with "MAINTENANCE_MODE" true the
maintenance screen shows and no connection is ever opened; a newer announced version opens the
update popup, whose "Not Now" opens the connection."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError, Server  # noqa: E402


def shown(client, name):
    node = client.find(name=name)
    return bool(node and node.get("shown"))


def connected_users(server):
    return [u for u in server.control("users")["users"] if u["connected"]]


def normal_start(server):
    with Client(server) as c:
        c.wait(lambda c: c.state()["socketState"] in ("Connect", "Running"), 30, "the connection")
        state = c.state()
        gs = state["GS"]
        if gs["PONG_TIMEINTERVAL"] != [5, 10, 15] or gs["PING_INTERVAL"] != 25:
            raise E2EError(f"configuration not stored: {gs}")
        if not gs["supportEmail"] or gs["userinfo"]["Player_Seat"] not in (-1, 0, 1, 2, 3):
            raise E2EError(f"GS records missing: {gs}")
        c.wait_log("asset archive", 10)
        if shown(c, "MaintenanceMode") or shown(c, "VersionUpdate"):
            raise E2EError("a blocking screen showed on a normal start")


def maintenance_start(server):
    server.control("config", {"MAINTENANCE_MODE": True, "PLAYSTORE_AV": "9.9"})
    try:
        with Client(server) as c:
            c.wait(lambda c: shown(c, "MaintenanceMode"), 30, "the maintenance screen")
            time.sleep(2)
            state = c.state()
            if state["socketState"] != "None" or not state["GS"]["mainTenanceMode"]:
                raise E2EError(f"connected behind the maintenance screen: {state['socketState']}")
            if shown(c, "VersionUpdate"):
                raise E2EError("the update popup showed behind maintenance")
            if connected_users(server):
                raise E2EError("the server saw a connection")
    finally:
        server.control("config", {"MAINTENANCE_MODE": False, "PLAYSTORE_AV": "1.0"})


def optional_update_start(server):
    server.control("config", {"PLAYSTORE_AV": "1.10", "PLAYSTORE_FORCEUPDATE_AND": "1.0"})
    try:
        with Client(server) as c:
            c.wait(lambda c: shown(c, "Btn_NotNow"), 30, "the optional update popup")
            if c.state()["socketState"] != "None":
                raise E2EError("connected before the player chose")
            c.tap(name="Btn_NotNow")
            c.wait(lambda c: c.state()["socketState"] in ("Connect", "Running"), 30,
                   "the connection after Not Now")
            c.wait(lambda c: not shown(c, "VersionUpdate"), 10, "the popup to close")
    finally:
        server.control("config", {"PLAYSTORE_AV": "1.0"})


def main():
    with Server() as server:
        normal_start(server)
        maintenance_start(server)
        optional_update_start(server)
    print("startup e2e: ok")


if __name__ == "__main__":
    main()
