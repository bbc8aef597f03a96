#include "client/lobby/progress_routes.h"

#include "client/core/gs.h"
#include "client/lobby/daily_reward_popup.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/leaderboard_popup.h"
#include "client/lobby/profile_progress.h"
#include "client/net/game_history_entry.h"
#include "client/net/other_areas.h"
#include "client/net/routes.h"
#include "engine/world.h"

namespace client {

namespace {

namespace m = messages;
using link::Reach;

}  // namespace

void RegisterProgressRoutes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    history_entry::RegisterHistoryRoute();
    routes::On<m::PlayerStats>([](const m::PlayerStats& stats) {
        Reach(ProfileProgress::Inst, "ProfileProgress.OnStats",
              [&](ProfileProgress& c) { c.OnStats(stats); });
    });
    routes::On<m::Leaderboard>([](const m::Leaderboard& board) {
        Reach(LeaderboardPopup::Inst, "LeaderboardPopup.OnBoard",
              [&](LeaderboardPopup& c) { c.OnBoard(board); });
    });
    // Signed in and in the lobby: is a daily reward due?
    routes::On<m::LobbyReady>([](const m::LobbyReady&) {
        engine::World* w = engine::World::Current();
        if (w && w->screenName() == "Dashboard") DailyRewardPopup::Ask();
    });
    routes::On<m::DailyReward>([](const m::DailyReward& reward) {
        Reach(DailyRewardPopup::Inst, "DailyRewardPopup.OnReward",
              [&](DailyRewardPopup& c) { c.OnReward(reward); });
    });
    routes::On<m::DailyClaim>([](const m::DailyClaim& claim) {
        if (claim.credited && GS::Inst) GS::Inst->userinfo.Chips = *claim.coins;
        if (claim.credited && DashBoardController::Inst) DashBoardController::Inst->updateChips();
        Reach(DailyRewardPopup::Inst, "DailyRewardPopup.OnClaim",
              [&](DailyRewardPopup& c) { c.OnClaim(claim); });
    });
    routes::On<m::ProfileEdited>([](const m::ProfileEdited& answer) {
        if (answer.ok && GS::Inst) {
            GS::Inst->userinfo.Name = answer.un;
            GS::Inst->userinfo.PicUrl = answer.pp;
        }
        if (answer.ok && DashBoardController::Inst) DashBoardController::Inst->ShowProfile();
        Reach(ProfileProgress::Inst, "ProfileProgress.OnEdited",
              [&](ProfileProgress& c) { c.OnEdited(answer); });
    });
}

}  // namespace client
