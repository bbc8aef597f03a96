#include "client/net/socket_event_receiver.h"

#include <array>
#include <exception>

#include "client/core/dice_check.h"
#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/lobby/login_plugin.h"
#include "client/lobby/login_proccess.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/dice_events.h"
#include "client/net/diceless_events.h"
#include "client/net/message_receiver.h"
#include "client/net/other_areas.h"
#include "client/net/prize_tooltips.h"
#include "client/net/screen_switch.h"
#include "client/net/socket_event_manager.h"
#include "client/net/table_event_values.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

SocketEventReceiver* SocketEventReceiver::Inst = nullptr;

namespace {

constexpr bool kWhilePaused = true;
constexpr bool kNotPaused = false;

GS& State() {
    // Created with the start-up screen before the connection opens; never absent here.
    return *GS::Inst;
}

// The sign-in reply, read whole before it is applied. "tbid" absent or null: no table.
struct SignInReply {
    std::string tbid;
    std::string id;
    std::string ult;
    std::string name;
    std::string picture;
    double coins = 0;
    std::string accountToken;  // "at", issued with a new account
    std::string notice;        // "notice": what to tell the player at this sign-in
    std::string gameType;      // of the table in "tbid"
};

SignInReply ReadSignInReply(const Json& data) {
    SignInReply r;
    if (HasServerField(data, "tbid")) r.tbid = ServerText(data, "tbid");
    if (!r.tbid.empty()) r.gameType = ServerText(data, "gameType");
    r.id = ServerText(data, "_id");
    r.ult = ServerText(data, "ult");
    r.name = ServerText(data, "un");
    r.picture = ServerText(data, "pp");
    r.coins = ServerDouble(data, "coins");
    if (HasServerField(data, "at")) r.accountToken = ServerText(data, "at");
    if (HasServerField(data, "notice")) r.notice = ServerText(data, "notice");
    return r;
}

// Signed in after the start-up offered to play offline: the online games can be played again.
void ServerIsBack(GS& gs) {
    if (!gs.offlineMode) return;
    gs.offlineMode = false;
    engine::log::Info("SP : the game server is back");
    platform::ShowToast("The game server is back: online games can be played again.");
}

}  // namespace

// One line per server event: whether it passes the pause filter, the screen and flag condition
// under which it is handled, and its handler.
struct SocketEventReceiver::Route {
    const char* en;
    bool whilePaused;
    bool (*when)(const SocketEventReceiver&);
    void (SocketEventReceiver::*handle)(const Json& data);
};

namespace {

using R = SocketEventReceiver;

}  // namespace

const SocketEventReceiver::Route* SocketEventReceiver::FindRoute(const std::string& en) {
    static const auto always = [](const R&) { return true; };
    static const auto onTable = [](const R& r) { return r.OnTableScreen(); };
    static const Route routes[] = {
        {"HB", kWhilePaused, always, nullptr},
        {"SP", kWhilePaused, always, &R::OnSP},
        {"RJT_GTI", kWhilePaused, always, &R::OnRJT_GTI},
        {"LT", kWhilePaused, always, &R::OnLT},
        {"WD", kWhilePaused, always, &R::OnWD},
        {"RJTN", kWhilePaused, always, &R::OnRJTN},
        {"GETBOOT", kNotPaused, always, &R::OnGETBOOT},
        {"TAD", kNotPaused, always, &R::OnTAD},
        {"TUT", kNotPaused, onTable, &R::OnTUT},
        {"JT", kNotPaused, always, &R::OnJT},
        {"WC", kNotPaused, always, &R::OnWC},
        {"POWEREMPTY", kNotPaused, [](const R& r) { return r.Screen() == "LudoPlay"; },
         &R::OnPOWEREMPTY},
        {"IC", kNotPaused, always, &R::OnIC},
        {"PSCO", kNotPaused,
         [](const R&) {
             return State().gameType == GS::GameType::ONLINE ||
                    State().gameType == GS::GameType::DICELESS;
         },
         &R::OnPSCO},
        // Moves are shown on both table screens: a dice-less move is the whole of its turn.
        {"MUK", kNotPaused,
         [](const R& r) {
             return r.OnTableScreen() && !State().isCanRejoin && !State().isMUKReceive;
         },
         &R::OnMUK},
        {"CB", kNotPaused, always, &R::OnCB},
        {"UC", kNotPaused, always, &R::OnUC},
        {"RC", kNotPaused,
         [](const R& r) { return r.Screen() == "LudoPlay" && !State().isCanRejoin; }, &R::OnRC},
        {"MAINTENANCE", kNotPaused, always, &R::OnMAINTENANCE},
        {"KUK", kNotPaused, onTable, &R::OnKUK},
        {"POWERSTABLE", kNotPaused, always, &R::OnPOWERSTABLE},
        {"RTS", kNotPaused, always, &R::OnRTS},
        {"UTS", kNotPaused, [](const R& r) { return r.OnTableScreen() && !State().isCanRejoin; },
         &R::OnUTS},
        {"ERROR", kNotPaused, always, &R::OnERROR},
        {"INAPPPOWERLIST", kNotPaused, always, &R::OnINAPPPOWERLIST},
        {"GTI", kNotPaused, always, &R::OnGTI},
        // Added to the protocol: the referral answer and the credit answer.
        {"GRC", kNotPaused, [](const R& r) { return r.Screen() == "Dashboard"; }, &R::OnGRC},
        {"COINSUPDATE", kWhilePaused, always, &R::OnCOINSUPDATE},
        // Added: the nonce a Google sign-in waits for.
        {"GETNONCE", kWhilePaused, always, &R::OnGETNONCE},
        // Added: every seat's dice seed commitment; it only goes into the dice record.
        {"DSC", kWhilePaused, always, nullptr},
    };
    for (const Route& r : routes)
        if (en == r.en) return &r;
    return nullptr;
}

bool SocketEventReceiver::HandledWhilePaused(const std::string& en) {
    const Route* r = FindRoute(en);
    return r && r->whilePaused;
}

void SocketEventReceiver::Awake() {
    if (!engine::KeepFirstInstance(Inst, this)) return;
    SetServerMessageReceiver([this](const Json& msg) { ReceiveData(msg); });
}

void SocketEventReceiver::OnDestroy() {
    if (Inst == this) SetServerMessageReceiver(nullptr);
    engine::ReleaseInstance(Inst, this);
}

std::string SocketEventReceiver::Screen() const {
    return world().screenName();
}

bool SocketEventReceiver::OnTableScreen() const {
    const std::string s = Screen();
    return s == "LudoPlay" || s == "LudoPlayDiceLess";
}

void SocketEventReceiver::ReceiveData(const Json& e) {
    if (!GS::Inst) {
        engine::log::Error("SocketEventReceiver : no global state, message dropped");
        return;
    }
    std::string en;
    try {
        en = ServerText(e, "en");
    } catch (const std::exception&) {
        return;  // no event name: nothing to route
    }
    if (en.empty()) return;
    const Route* route = FindRoute(en);
    if (!route) return;
    static const Json kNoData = Json::object();
    const Json& data = e.contains("data") ? e["data"] : kNoData;
    // Every message counts for the dice check as it arrives, also one held for a snapshot or one
    // the screen skips; a held one replayed was counted when it came.
    if (!replaying_) RecordDice(en, data);
    // Everything after a rejoin snapshot waits until it is applied, in arrival order: a result,
    // a leave or a coin update must not overtake the moves before it.
    if (holding_) {
        held_.push_back(e);
        return;
    }
    if (en == "MUK" || en == "UTS" || en == "RJT_GTI") moveShown_ = false;
    if (State().isAppPause && !route->whilePaused) return;
    if (!route->when(*this)) return;
    if (!route->handle) return;
    // A bad field stops this one message where it is; what it set before stays.
    try {
        (this->*route->handle)(data);
    } catch (const std::exception& ex) {
        engine::log::Error("{} : {}", en, ex.what());
    }
}

// --- inline handlers

void SocketEventReceiver::OnSP(const Json& data) {
    GS& gs = State();
    if (HasServerField(data, "err")) {
        // The server refused the sign-in: the stored account stays as it is, for a later try.
        engine::log::Error("SP : sign-in refused ({})", ServerText(data, "err"));
        link::OnReceiveAlertMessage(data);
        // At start-up the player chooses on the "Login" screen how to go on.
        if (LoginProccess::Inst) LoginProccess::Inst->OpenLoginScreenFromStartUp();
        return;
    }
    // Read whole before anything changes: a bad reply leaves the sign-in as it was.
    const SignInReply reply = ReadSignInReply(data);
    if (DEDORSocketConnection::instance) DEDORSocketConnection::instance->OnSignedIn();
    const std::string& tbid = reply.tbid;
    gs.userinfo.ID = reply.id;
    gs.userinfo.Ult = reply.ult;
    gs.userinfo.Name = reply.name;
    gs.userinfo.PicUrl = reply.picture;
    gs.userinfo.Chips = reply.coins;
    // A game on this device keeps its seat; online the seat comes with the next table.
    if (!gs.localTable) gs.userinfo.Player_Seat = -1;
    if (auto* prefs = engine::Settings::Current()) {
        prefs->SetString("ULT", reply.ult);
        prefs->SetString("UID", gs.userinfo.ID);
        // Issued with a new account, or once to an account made before tokens existed.
        if (!reply.accountToken.empty()) prefs->SetString("UAT", reply.accountToken);
        if (LoginProccess::Inst) {
            LoginProccess::Inst->Ult = prefs->GetString("ULT");
            // The sign-in again after a drop names the account signed in now (a Google sign-in
            // from the profile may have changed it), whose token is the one stored.
            LoginProccess::Inst->ID = gs.userinfo.ID;
        }
    }
    // Signed in: every purchase and advert reward not credited yet is asked for again.
    link::SendPendingCredits();
    // What happened while the player was away (a table ended by a server stop, its fee back).
    if (!reply.notice.empty()) link::OnReceiveAlertMessage(Json{{"msg", reply.notice}});
    if (gs.localTable) {
        // A game on this device goes on: the server is there for the next one.
        ServerIsBack(gs);
        engine::log::Info("SP : signed in during a local game, which goes on");
        return;
    }
    if (!tbid.empty()) {
        // Still seated at a running table: rejoin it instead of going to the lobby.
        gs.isCanRejoin = true;
        gs.userinfo.Current_Table_ID = tbid;
        gs.userinfo.Game_Type = reply.gameType;
        if (gs.userinfo.Game_Type == "normal") gs.gameType = GS::GameType::ONLINE;
        if (SocketEventManager::Inst)
            link::SendData(SocketEventManager::Inst->SEND_RJT_DATA(gs.userinfo.ID,
                                                                   gs.userinfo.Game_Type, false));
        return;
    }
    // No table to come back to: a rejoin asked for by an earlier reply ends here.
    gs.isCanRejoin = false;
    ServerIsBack(gs);
    StartRoutine(loadScene("Dashboard"));
}

void SocketEventReceiver::OnRJT_GTI(const Json& data) {
    GS& gs = State();
    bool fromPlay = false;
    std::string type;
    try {
        fromPlay = ServerFlag(data, "fromPlay");
        type = ServerText(data, "gameType");
        // The full rejoin seats the signed-in user; the on-screen one names it when it can.
        if (!fromPlay || HasServerField(data, "uid")) table_events::RequireOwnSnapshot(data);
    } catch (const std::exception& e) {
        engine::log::Error("RJT_GTI : refused: {}", e.what());
        EndRefusedRejoin();
        return;
    }
    gs.gameType = type == "private"    ? GS::GameType::PLAYWITHFRIENDS
                  : type == "diceLess" ? GS::GameType::DICELESS
                                       : GS::GameType::ONLINE;
    gs.isMUKAnimation = false;
    // A running table: any result shown before belongs to an earlier game.
    isWD = false;
    HoldTurnEventsForSnapshot();
    if (fromPlay) {
        link::setReconnect_RJTGTI_WhenReconnectFromPlaying(*this, data);
        return;
    }
    world().LoadScreen(gs.gameType == GS::GameType::DICELESS ? "LudoPlayDiceLess" : "LudoPlay");
    link::RJT_GTI_SET(*this, data);
}

// A refused snapshot ends the rejoin it answers: the table's events flow again, and a player who
// is not at a table screen yet (the start-up) goes to the lobby rather than waiting for ever.
void SocketEventReceiver::EndRefusedRejoin() {
    GS& gs = State();
    gs.isCanRejoin = false;
    gs.isAppPause = false;
    link::CloseLoadingScreen();
    if (!OnTableScreen()) StartRoutine(loadScene("Dashboard"));
}

void SocketEventReceiver::HoldTurnEventsForSnapshot() {
    holding_ = true;
    held_.clear();  // held for an earlier snapshot: this one is newer
}

void SocketEventReceiver::ReplayHeldTurnEvents() {
    holding_ = false;
    std::vector<Json> held = std::move(held_);
    held_.clear();
    if (!held.empty())
        engine::log::Info("Rejoin applied: {} events that came after it follow", held.size());
    replaying_ = true;
    for (const Json& e : held) ReceiveData(e);
    replaying_ = false;
}

void SocketEventReceiver::RecordDice(const std::string& en, const Json& data) {
    for (const dice_events::SeedRequest& r : dice_events::Record(en, data, State().diceLedger)) {
        if (!SocketEventManager::Inst) return;
        const SocketEventManager& sem = *SocketEventManager::Inst;
        link::SendData(r.kind == dice_events::SeedRequest::Kind::Commit
                           ? sem.SEND_DSH(r.tbid, r.value)
                           : sem.SEND_DSR(r.tbid, r.value));
    }
}

void SocketEventReceiver::OnLT(const Json& data) {
    link::CloseLoadingScreen();
    const int si = ServerInt(data, "si");
    link::RemovePlayerWhenDisconnect(si);
    if (si == State().userinfo.Player_Seat && HasServerField(data, "LFMM") &&
        Screen() == "LudoPlay")
        OpenScreenTimeOutAnimation();
}

void SocketEventReceiver::OnWD(const Json& data) {
    isWD = true;
    table_events::StopSequenceTimer();
    table_events::ShowPrizeTooltips(data);
    link::OnReceiveWinnerevent(*this, data);
    // The record of this table has its result (a game played on this device has no record).
    const DiceLedger& ledger = State().diceLedger;
    if (ledger.finished && HasServerField(data, "tbid") &&
        ServerText(data, "tbid") == ledger.tableId)
        link::ShowDiceProof(CheckRecord(ledger.entries), dice_events::NamesBySeat(data));
}

void SocketEventReceiver::OnRJTN(const Json&) {
    link::CloseLoadingScreen();
    State().isAppPause = false;
    State().isCanRejoin = false;  // the table is gone: the rejoin is over
    if (!isWD) StartRoutine(loadScene("Dashboard"));
}

void SocketEventReceiver::OnGETBOOT(const Json& data) {
    link::OnReceiveGetBoot(data);
}

void SocketEventReceiver::OnTAD(const Json& data) {
    link::closeInvitebuttons();
    if (State().gameType == GS::GameType::ONLINE) {
        link::OpenLoadingScreen("Please wait..");
        link::TAD_DATA_SET(*this, data);
    } else if (State().gameType == GS::GameType::DICELESS) {
        table_events::DiceLessTAD(*this, data);
    } else {
        link::setAllPlayerIndex(*this);
    }
}

void SocketEventReceiver::OnTUT(const Json& data) {
    link::FinishRunningMoves();
    link::RESET_turn();
    table_events::StopSequenceTimer();
    const int si = ServerInt(data, "si");
    const int count = ServerInt(data, "timeOutCount");
    link::SetTurnCount(si, count);
    if (count == 3 && si == State().userinfo.Player_Seat) link::showAlertOnTurnSkip();
    link::showTokenAimation(false);
}

void SocketEventReceiver::OnJT(const Json& data) {
    link::setJTData(*this, data);
}

void SocketEventReceiver::OnWC(const Json& data) {
    link::OnReceivePlayWithFriendsAlert(data);
}

void SocketEventReceiver::OnPOWEREMPTY(const Json& data) {
    if (ServerInt(data, "si") != State().userinfo.Player_Seat) return;
    link::OnReceiveAlertMessage(data);
    link::resetDiceProperty();
}

void SocketEventReceiver::OnIC(const Json&) {
    if (Screen() == "Dashboard") link::CloseLoadingScreen();
}

void SocketEventReceiver::OnPSCO(const Json&) {
    const bool diceLess = State().gameType == GS::GameType::DICELESS;
    StartRoutine(loadScene(diceLess ? "LudoPlayDiceLess" : "LudoPlay"));
}

void SocketEventReceiver::OnMUK(const Json& data) {
    // The move before this one lands first, with its capture, before the turn reset clears it.
    link::FinishRunningMoves();
    link::RESET_turn();
    table_events::StopSequenceTimer();
    link::MUK_SET_DATA(*this, data);
    moveShown_ = State().isMUKAnimation;
}

void SocketEventReceiver::OnCB(const Json&) {
    link::setBootAnimation();
}

void SocketEventReceiver::OnUC(const Json& data) {
    State().userinfo.Chips = ServerDouble(data, "coins");
    if (Screen() == "Dashboard") link::updateChips();
    link::ShopCloseScreen();
}

void SocketEventReceiver::OnRC(const Json& data) {
    link::RC_Set_Data(*this, data);
}

void SocketEventReceiver::OnMAINTENANCE(const Json& data) {
    const bool on = ServerFlag(data, "flag");
    if (on) {
        // Also the answer to a game request: no table is coming, so its waiting goes.
        link::HideConnectingScreen();
        link::CloseLoadingScreen();
    }
    link::receiveMaintenanceModeEvent(on);
}

void SocketEventReceiver::OnKUK(const Json& data) {
    if (!moveShown_) {
        engine::log::Info("KUK dropped: the move it belongs to is not shown");
        return;
    }
    moveShown_ = false;  // one capture per move
    link::KUK_SET(*this, data);
}

void SocketEventReceiver::OnPOWERSTABLE(const Json& data) {
    const int even = ServerInt(data, "evenPower");
    const int odd = ServerInt(data, "oddPower");
    const int high = ServerInt(data, "highPower");
    const int low = ServerInt(data, "lowPower");
    link::updateDicePowerCounter(even, odd, high, low);
}

void SocketEventReceiver::OnRTS(const Json&) {
    link::CloseLoadingScreen();
}

void SocketEventReceiver::OnUTS(const Json& data) {
    State().isMUKReceive = false;
    link::UTS_Set_Data(*this, data);
}

void SocketEventReceiver::OnERROR(const Json&) {
    // The refusal of a game request: the lobby stays usable under the buy-coins popup.
    link::HideConnectingScreen();
    link::OpenRewardScreen();
}

void SocketEventReceiver::OnGRC(const Json& data) {
    link::OnReceiveReferCode(data);
}

void SocketEventReceiver::OnGETNONCE(const Json& data) {
    login_plugin::OnNonce(ServerText(data, "nonce"));
}

void SocketEventReceiver::OnCOINSUPDATE(const Json& data) {
    link::OnCoinsUpdateAnswer(data);
}

void SocketEventReceiver::OnINAPPPOWERLIST(const Json& data) {
    link::OnReceive_INAPPPOWERLIST_DATA(data);
}

void SocketEventReceiver::OnGTI(const Json& data) {
    if (!link::Set_GTI_Data(*this, data)) return;
    isWD = false;  // seated for the next game: its "RJTN" goes to the lobby again
    if (State().gameType == GS::GameType::PLAYWITHFRIENDS) StartRoutine(waitUntilSceneLoad(data));
}

// --- routines

engine::Routine SocketEventReceiver::loadScene(std::string sceneName) {
    ScreenSwitch on(sceneName);
    if (on.joined()) co_return;
    co_await engine::ReleaseUnusedAssets();
    co_await engine::Seconds(0.1);
    world().LoadScreen(sceneName);
}

engine::Routine SocketEventReceiver::waitUntilSceneLoad(Json data) {
    co_await engine::Seconds(0.5);
    link::TAD_DATA_SET(*this, data);
}

void SocketEventReceiver::OpenScreenTimeOutAnimation() {
    if (engine::Node* panel = world().FindNode("timeOutUSer"))
        panel->scale = {1, 1, 1};
    else
        link::Skipped("GameManager.timeOutUSer");
}

SocketEventReceiver* CreateSocketEventReceiver(engine::World& world) {
    if (SocketEventReceiver::Inst) return SocketEventReceiver::Inst;
    engine::Node* node = world.persistentRoot().AddChild("SocketEventReceiver");
    node->DontDestroyOnLoad();
    return node->AddComponent<SocketEventReceiver>();
}

}  // namespace client
