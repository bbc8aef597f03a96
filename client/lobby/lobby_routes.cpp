#include "client/lobby/lobby_routes.h"

#include "client/lobby/dashboard_controller.h"
#include "client/lobby/login_plugin.h"
#include "client/lobby/login_proccess.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/lobby/progress_routes.h"
#include "client/net/other_areas.h"
#include "client/net/routes.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

namespace {

namespace m = messages;
using link::Reach;

void HideConnectingScreen() {
    if (DashBoardController::Inst) DashBoardController::Inst->HideConnectingScreen();
}

}  // namespace

void RegisterLobbyRoutes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterProgressRoutes();
    routes::On<m::BootList>([](const m::BootList& list) {
        Reach(DashBoardController::Inst, "DashBoardController.OnReceiveGetBoot",
              [&](DashBoardController& c) { c.OnReceiveGetBoot(list); });
    });
    routes::On<m::ReferralCode>([](const m::ReferralCode& code) {
        Reach(DashBoardController::Inst, "DashBoardController.OnReceiveReferCode",
              [&](DashBoardController& c) { c.OnReceiveReferCode(code); });
    });
    routes::On<m::PrivateTableAlert>([](const m::PrivateTableAlert& alert) {
        Reach(PlayWithFriendsController::Inst, "PlayWithFriendsController.OnReceiveAlertMessage",
              [&](PlayWithFriendsController& c) { c.OnReceiveAlertMessage(alert); });
    });
    routes::On<m::NonceReply>(
        [](const m::NonceReply& nonce) { login_plugin::OnNonce(nonce.nonce); });
    routes::On<m::CoinsChanged>([](const m::CoinsChanged&) {
        engine::World* w = engine::World::Current();
        if (!w || w->screenName() != "Dashboard") return;
        Reach(DashBoardController::Inst, "DashBoardController.updateChips",
              [](DashBoardController& c) { c.updateChips(); });
    });
    // No table is coming: the lobby stays usable.
    routes::On<m::GameRequestRefused>([](const m::GameRequestRefused&) { HideConnectingScreen(); });
    routes::On<m::Maintenance>([](const m::Maintenance& maintenance) {
        if (maintenance.on) HideConnectingScreen();
    });
    routes::On<m::SignInReply>([](const m::SignInReply& reply) {
        LoginProccess* login = LoginProccess::Inst;
        if (!login) return;
        // Refused: the player chooses on the "Login" screen how to go on.
        if (reply.refusal) {
            login->OpenLoginScreenFromStartUp();
            return;
        }
        // The sign-in again after a drop names the account signed in now (a Google sign-in from
        // the profile may have changed it), whose token is the one stored.
        if (auto* prefs = engine::Settings::Current()) {
            login->Ult = prefs->GetString("ULT");
            login->ID = reply.id;
        }
    });
}

}  // namespace client
