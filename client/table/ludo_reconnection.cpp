/*
 * Reacts when the app is paused and resumed, depending on the screen shown. A pause in the lobby
 * can store a mark in the settings, and a resume outside the splash screen clears it. A resume on
 * the table raises the flags that hold back new move animations, asks the server for the table's
 * state and lands moves still running. The one instance kept in Inst does this for the whole run.
 */
#include "client/table/ludo_reconnection.h"

#include "client/core/gs.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"
#include "client/table/ludo_match_controller.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

LudoReconnection* LudoReconnection::Inst = nullptr;

void LudoReconnection::Awake() {
    engine::KeepFirstInstance(Inst, this);
}

void LudoReconnection::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void LudoReconnection::OnApplicationPause(bool pause) {
    // A second copy must stay silent, or one resume would send the rejoin request twice.
    if (Inst != this) return;
    const std::string screen = world().screenName();
    engine::log::Info("LudoReconnection : {} on {}", pause ? "paused" : "resumed", screen);
    engine::Settings* prefs = engine::Settings::Current();
    GS* gs = GS::Inst;
    if (pause) {
        // The app does not run in the background: leaving from the lobby ends this run.
        if (screen == "Dashboard" && !(gs && gs->isPaymentRun) && prefs)
            prefs->SetString("KILL", "true");
        return;
    }
    if (screen != "SplashScreen" && prefs) prefs->SetString("KILL", "false");
    if (screen != "LudoPlay" || !gs) return;
    link::OpenLoadingScreen("Reconnecting..");
    gs->isAppPause = true;
    // While this is up StartMoveAnim returns before it plans a move, so no new animation starts
    // ahead of the snapshot.
    gs->isMUKReceive = true;
    if (SocketEventManager::Inst)
        link::SendData(SocketEventManager::Inst->SEND_RJT_DATA(gs->userinfo.ID, "", true));
    else
        link::Skipped("SocketEventManager.SEND_RJT_DATA");
    // A move still running lands at once; the rejoin's snapshot then starts from a settled board.
    if (LudoMatchController::Inst) LudoMatchController::Inst->FinishRunningMoves();
    gs->moveMentAnim = {};
}

LudoReconnection* CreateLudoReconnection(engine::World& world) {
    if (LudoReconnection::Inst) return LudoReconnection::Inst;
    engine::Node* node = world.persistentRoot().AddChild("LudoReconnection");
    node->DontDestroyOnLoad();
    return node->AddComponent<LudoReconnection>();
}

}  // namespace client
