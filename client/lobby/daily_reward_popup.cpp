/*
 * Builds the seven-day reward popup and redraws it from the server's answers. Build makes every
 * node once, hidden or blank where it depends on the account, and keeps pointers to the parts that
 * change. Start and Ask send the question; OnReward and OnClaim take the two kinds of answer, and
 * both pass the track to ShowTrack before they set the status line. claiming_ links the claim
 * button to those answers: a click sets it, either answer clears it.
 */
#include "client/lobby/daily_reward_popup.h"

#include <ctime>

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/lobby/lobby_widgets.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

DailyRewardPopup* DailyRewardPopup::Inst = nullptr;
// Static, so it outlives the component: a popup rebuilt on the next visit to the lobby still knows
// that it has opened today.
std::string DailyRewardPopup::shownOn;

namespace {

using engine::Color;
const Color kInk = Color::Hex("#3b2a6b");
constexpr int kDays = 7;

// A fixed-width date is ten characters and a terminator, which fits the buffer. OnReward only
// compares it for equality.
std::string TodayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    return day;
}

// Whole minutes, rounded down: 7500 seconds gives h = 2 and m = 300 / 60 = 5, so "2h 05m".
// Anything under a minute reads "0h 00m".
std::string WaitText(int64_t seconds) {
    const int64_t h = seconds / 3600, m = (seconds % 3600) / 60;
    return fmt::format("Next reward in {}h {:02}m", h, m);
}

}  // namespace

DailyRewardPopup* DailyRewardPopup::Build(engine::Node& canvas) {
    using namespace lobby_ui;
    engine::Node* screen = canvas.AddChild("DailyRewardPopup");
    auto* c = screen->AddComponent<DailyRewardPopup>();
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    auto [bg, popup] = AddPopup(*screen, "bg", "DailyReward", "lobby_panel", {960, 1000});
    c->bg = bg;
    c->popup = popup;
    AddText(*popup, "Title", "Daily Reward", 60, {0, 405, 0}, {800, 90}, Color::White(), true);
    AddButton(*popup, "CloseDailyReward", "lobby_close", {100, 100}, {420, 440, 0}, click);
    AddText(*popup, "Hint", "Come back every day: the coins grow.", 32, {0, 250, 0}, {860, 60},
            kInk);
    // Four days on the first row, three on the second.
    for (int d = 0; d < kDays; ++d) {
        // Cells are 220 apart and each row is centred on 0: days 0 to 3 stand at -330, -110, 110
        // and 330, days 4 to 6 at -220, 0 and 220.
        const float x = d < 4 ? -330.f + 220.f * d : -220.f + 220.f * (d - 4);
        const float y = d < 4 ? 130.f : -110.f;
        engine::Node* cell =
            AddImage(*popup, fmt::format("Day{}", d), "lobby_fee_box", {200, 220}, {x, y, 0})
                ->node();
        engine::Node* frame =
            AddRect(*cell, "Today", Color::Hex("#ffd34d66"), {200, 220}, {0, 0, 0})->node();
        // The highlight covers the whole cell, so it is kept out of pointer hits.
        frame->GetComponent<engine::Image>()->raycastTarget = false;
        // Zero scale is how frames and marks are hidden; ShowTrack later sets the scale and
        // nothing else.
        frame->scale = engine::Vec3::Zero();
        c->dayFrames.push_back(frame);
        c->dayTexts.push_back(AddText(*cell, "Amount", fmt::format("Day {}\n0", d + 1), 34,
                                      {0, 0, 0}, {190, 200}, kInk, true));
        engine::Node* mark = AddText(*cell, "Claimed", "Claimed", 28, {0, -80, 0}, {190, 40},
                                     Color::Hex("#2e9d3a"), true)
                                 ->node();
        mark->scale = engine::Vec3::Zero();
        c->dayMarks.push_back(mark);
    }
    c->statusText = AddText(*popup, "DailyRewardStatus", "", 36, {0, -290, 0}, {860, 110}, kInk);
    c->claimButton = AddButton(*popup, "ClaimDailyReward", "lobby_btn_green", {480, 130},
                               {0, -410, 0}, click, "Claim");
    return c;
}

void DailyRewardPopup::Awake() {
    Inst = this;
}

void DailyRewardPopup::Start() {
    // Back in the lobby while signed in (from a table, or a day later): where does the track
    // stand? The first sign-in of a run asks when the lobby is ready.
    if (GS::Inst && !GS::Inst->offlineMode && !GS::Inst->userinfo.ID.empty()) Ask();
}

void DailyRewardPopup::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void DailyRewardPopup::Ask() {
    if (GS::Inst && GS::Inst->offlineMode) return;
    SendLobbyRequest([](const SocketEventManager&) { return messages::DailyRewardRequest{}; });
}

// track.day counts from 1 and d from 0. With day 3 claimable, cells 0 and 1 get the mark and cell
// 2 the frame; with nothing claimable no cell is framed. A day beyond the end of amounts shows its
// label without coins. Build must have filled the three vectors with kDays entries first.
void DailyRewardPopup::ShowTrack(const messages::RewardTrack& track) {
    for (int d = 0; d < kDays; ++d) {
        const bool onTrack = d < static_cast<int>(track.amounts.size());
        dayTexts[d]->text = onTrack ? fmt::format("Day {}\n{}", d + 1, track.amounts[d])
                                    : fmt::format("Day {}", d + 1);
        // The days before the one the next claim pays are the ones claimed in this run.
        dayMarks[d]->scale = d + 1 < track.day ? engine::Vec3::One() : engine::Vec3::Zero();
        dayFrames[d]->scale =
            track.claimable && d + 1 == track.day ? engine::Vec3::One() : engine::Vec3::Zero();
    }
    if (claimButton) claimButton->interactable = track.claimable;
}

void DailyRewardPopup::OnReward(const messages::DailyReward& reward) {
    claiming_ = false;
    ShowTrack(reward.track);
    const std::string today = TodayUtc();
    // Returns before shownOn is touched, so an answer with nothing to claim does not use up the
    // day's one automatic opening.
    if (!reward.track.claimable) {
        statusText->text = WaitText(reward.track.next);
        return;
    }
    statusText->text = fmt::format("Today: {} coins", reward.track.amounts[reward.track.day - 1]);
    // Answers can come several times a day, as Start asks on each signed-in return. Later ones
    // refresh the texts but leave the popup as it is, until the UTC date changes.
    if (shownOn == today) return;
    shownOn = today;
    OpenLobbyPopup(bg, popup);
}

void DailyRewardPopup::OnClaim(const messages::DailyClaim& claim) {
    claiming_ = false;
    // Done for a refusal too, so the marks and the button follow the track in the answer whatever
    // the outcome.
    ShowTrack(claim.track);
    if (!claim.credited) {
        // Nothing was paid: the balance stays what the server last said.
        statusText->text = claim.msg;
        engine::log::Info("daily reward: claim refused ({})", claim.reason);
        return;
    }
    statusText->text = fmt::format("+{} coins! Balance: {}", claim.amount, ChipsText(*claim.coins));
}

void DailyRewardPopup::OnClickButton(const std::string& name) {
    if (name == "ClaimDailyReward") {
        if (claiming_) return;  // one claim in flight; the server pays once anyway
        claiming_ = true;
        statusText->text = "Claiming...";
        SendLobbyRequest([](const SocketEventManager&) { return messages::DailyClaimRequest{}; });
    } else if (name == "CloseDailyReward") {
        CloseLobbyPopup(bg, popup);
    }
}

}  // namespace client
