/*
 * Builds the JSON snapshot that the automation port hands out as the client's state.
 * AutomationState starts with the screen name, the socket state and the GS members, then runs each
 * registered section and adds what it returns. Other areas register their sections by key in one
 * shared list, and the snapshot is built anew on each request, so it shows the values of that
 * moment.
 */
#include "client/core/automation_state.h"

#include <map>

#include "client/core/gs.h"
#include "client/core/server_hooks.h"
#include "engine/automation.h"
#include "engine/world.h"

namespace client {

namespace {

// A static inside a function is built on first use, so a section may be registered from another
// file's static initialisation. The vector keeps sections in the order they were first added.
std::vector<std::pair<std::string, std::function<Json()>>>& Sections() {
    static std::vector<std::pair<std::string, std::function<Json()>>> s;
    return s;
}

// The keys repeat the members' spelling letter for letter, here and in the functions below;
// whoever reads the state looks values up by exactly these names.
Json UserJson(const GS::UserData& u) {
    return Json{{"ID", u.ID},
                {"Name", u.Name},
                {"Email", u.Email},
                {"OTP", u.OTP},
                {"ReferalCode", u.ReferalCode},
                {"MobileNo", u.MobileNo},
                {"UserType", u.UserType},
                {"PicUrl", u.PicUrl},
                {"Chips", u.Chips},
                {"Cash", u.Cash},
                {"Socket_ID", u.Socket_ID},
                {"Ult", u.Ult},
                {"Game_Type", u.Game_Type},
                {"tokenColor", u.tokenColor},
                {"Current_Table_ID", u.Current_Table_ID},
                {"Player_Seat", u.Player_Seat},
                {"totalBalance", u.totalBalance},
                {"winningBalance", u.winningBalance},
                {"bonusBalance", u.bonusBalance},
                {"addMoneyBalance", u.addMoneyBalance},
                {"totalPrizeAmount", u.totalPrizeAmount}};
}

Json BootJson(const GS::BootData& b) {
    return Json{{"bootValue", b.bootValue},
                {"twoPlayers", b.twoPlayers},
                {"fourPayers", b.fourPayers},
                {"bootID", b.bootID}};
}

Json GameJson(const GS::GameData& g) {
    // Starts as an explicit array, so a game without boots reports an empty list rather than null.
    Json boots = Json::array();
    for (const auto& b : g.bootInfo) boots.push_back(BootJson(b));
    return Json{{"gameId", g.gameId},
                {"modeId", g.modeId},
                {"gameTypeId", g.gameTypeId},
                {"tabelId", g.tabelId},
                {"winScoreValue", g.winScoreValue},
                {"maxPlayer", g.maxPlayer},
                {"bootInfo", boots}};
}

}  // namespace

Json GlobalStateJson() {
    const GS* gs = GS::Inst;
    // Before GS exists, or after it is gone, "GS" is an empty object: the key is still there, but
    // none of its members are.
    if (!gs) return Json::object();
    const GS::UserWithdrawal& w = gs->userWithdrawal;
    return Json{{"userinfo", UserJson(gs->userinfo)},
                {"gameinfo", GameJson(gs->gameinfo)},
                {"bootData", BootJson(gs->bootData)},
                {"userWithdrawal", Json{{"bankHolderName", w.bankHolderName},
                                        {"bankName", w.bankName},
                                        {"bankAccountNumber", w.bankAccountNumber},
                                        {"bankIFSCcode", w.bankIFSCcode},
                                        {"bankUpiId", w.bankUpiId}}},
                {"gameType", GS::GameTypeName(gs->gameType)},
                {"isCanRejoin", gs->isCanRejoin},
                {"IsThirdSix", gs->IsThirdSix},
                {"Partner_Left", gs->Partner_Left},
                {"UserTurn", gs->UserTurn},
                {"TturnSeconds", gs->TturnSeconds},
                {"runningSecond", gs->runningSecond},
                {"MaxPlayer", gs->MaxPlayer},
                {"LastTurn", gs->LastTurn},
                {"DEVICE_ID", gs->DEVICE_ID},
                {"playWithFriendShareInviteLink", gs->playWithFriendShareInviteLink},
                {"inviteRoomCode", gs->inviteRoomCode},
                {"PING_INTERVAL", gs->PING_INTERVAL},
                {"PONG_TIMEINTERVAL", gs->PONG_TIMEINTERVAL},
                {"RefferalType", gs->RefferalType},
                {"RefferalCode", gs->RefferalCode},
                {"isPaymentRun", gs->isPaymentRun},
                {"isRJTFromRefresh", gs->isRJTFromRefresh},
                {"privacyPolicy", gs->privacyPolicy},
                {"termsAndConditon", gs->termsAndConditon},
                {"supportEmail", gs->supportEmail},
                {"mainTenanceMode", gs->mainTenanceMode},
                {"isMUKReceive", gs->isMUKReceive},
                {"isMUKAnimation", gs->isMUKAnimation},
                {"showReferEarnBanner", gs->showReferEarnBanner},
                {"isShowPlayWithFriendBanner", gs->isShowPlayWithFriendBanner},
                {"playStoreDownloadLink", gs->playStoreDownloadLink},
                {"isAppPause", gs->isAppPause},
                {"moveMentAnim", gs->moveMentAnim.IsRunning()},
                {"toastText", gs->toastText}};
}

// Sections are written after the three built-in keys, so a section registered as "screen",
// "socketState" or "GS" would replace the built-in value.
Json AutomationState() {
    Json state = Json::object();
    engine::World* w = engine::World::Current();
    state["screen"] = w ? w->screenName() : "";
    state["socketState"] = ServerHooks::StateName();
    state["GS"] = GlobalStateJson();
    // A section must not register a new key while it runs: growing the vector would invalidate
    // this loop's iterator and references.
    for (const auto& [key, fn] : Sections()) {
        // Calling an empty std::function throws, so registering a key with an empty function is a
        // way to switch its section off.
        if (!fn) continue;
        Json v = fn();
        // Null means the section has nothing to show now; its key is left out, not reported as
        // null.
        if (!v.is_null()) state[key] = std::move(v);
    }
    return state;
}

// Registering a key again replaces its function in place, so a screen that is built twice does not
// leave two sections behind, and the key keeps its position.
void AddAutomationStateSection(const std::string& key, std::function<Json()> section) {
    for (auto& s : Sections())
        if (s.first == key) {
            s.second = std::move(section);
            return;
        }
    Sections().emplace_back(key, std::move(section));
}

void RegisterAutomationState() {
    // The lambda holds no state; whatever it reports is read when the port asks.
    engine::automation::SetStateProvider([] { return AutomationState(); });
}

}  // namespace client
