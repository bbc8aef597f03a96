#include "client/net/socket_event_receiver.h"

#include <array>
#include <exception>

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/dice_events.h"
#include "client/net/message_receiver.h"
#include "client/net/messages/decode.h"
#include "client/net/other_areas.h"
#include "client/net/own_user.h"
#include "client/net/routes.h"
#include "client/net/screen_switch.h"
#include "client/net/socket_event_manager.h"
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

// Signed in after the start-up offered to play offline: the online games can be played again.
void ServerIsBack(GS& gs) {
    if (!gs.offlineMode) return;
    gs.offlineMode = false;
    engine::log::Info("SP : the game server is back");
    platform::ShowToast("The game server is back: online games can be played again.");
}

}  // namespace

// One line per server event: whether it passes the pause filter, the screen and flag condition
// under which it is handled, the label of the error line of a payload that does not decode (none:
// dropped without one), a step the event takes once it passes, before its values are used (false:
// the message goes no further), and its handler.
struct SocketEventReceiver::Route {
    const char* en;
    bool whilePaused;
    bool (*when)(const SocketEventReceiver&);
    const char* label = nullptr;
    // What a message that does not decode does besides its error line.
    void (SocketEventReceiver::*refused)(const std::string& why) = nullptr;
    bool (SocketEventReceiver::*before)() = nullptr;
    void (*handle)(SocketEventReceiver&, const messages::ServerRecord&) = nullptr;
};

namespace {

using R = SocketEventReceiver;
namespace m = messages;

}  // namespace

const SocketEventReceiver::Route* SocketEventReceiver::FindRoute(const std::string& en) {
    static const auto always = [](const R&) { return true; };
    static const auto onTable = [](const R& r) { return r.OnTableScreen(); };
    static const Route routes[] = {
        {.en = "HB", .whilePaused = kWhilePaused, .when = always},
        {.en = "SP",
         .whilePaused = kWhilePaused,
         .when = always,
         .label = "SP",
         .handle = &CallOnly<m::SignInReply, &R::OnSP>},
        {.en = "RJT_GTI",
         .whilePaused = kWhilePaused,
         .when = always,
         .refused = &R::RefusedRJT_GTI,
         .handle = &CallOnly<m::RejoinSnapshot, &R::OnRJT_GTI>},
        {.en = "LT",
         .whilePaused = kWhilePaused,
         .when = always,
         .label = "LT",
         .before = &R::BeforeLT,
         .handle = &Areas<m::PlayerLeft>},
        {.en = "WD",
         .whilePaused = kWhilePaused,
         .when = always,
         .handle = &Call<m::WinnerDeclared, &R::OnWD>},
        {.en = "RJTN",
         .whilePaused = kWhilePaused,
         .when = always,
         .handle = &Call<m::NoTable, &R::OnRJTN>},
        {.en = "GETBOOT",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "GETBOOT",
         .handle = &Areas<m::BootList>},
        {.en = "TAD",
         .whilePaused = kNotPaused,
         .when = always,
         .handle = &Areas<m::TableSnapshot>},
        {.en = "TUT",
         .whilePaused = kNotPaused,
         .when = onTable,
         .label = "TUT",
         .handle = &Areas<m::TurnTimeOut>},
        {.en = "JT",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "setJTData",
         .handle = &Areas<m::PlayerJoined>},
        {.en = "WC",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "WC",
         .handle = &Areas<m::PrivateTableAlert>},
        {.en = "POWEREMPTY",
         .whilePaused = kNotPaused,
         .when = [](const R& r) { return r.Screen() == "LudoPlay"; },
         .label = "POWEREMPTY",
         .handle = &Areas<m::PowerEmpty>},
        {.en = "IC",
         .whilePaused = kNotPaused,
         .when = always,
         .handle = &Call<m::LobbyReady, &R::OnIC>},
        {.en = "PSCO",
         .whilePaused = kNotPaused,
         .when =
             [](const R&) {
                 return State().gameType == GS::GameType::ONLINE ||
                        State().gameType == GS::GameType::DICELESS;
             },
         .handle = &Call<m::PlayScreenOpen, &R::OnPSCO>},
        // Moves are shown on both table screens: a dice-less move is the whole of its turn.
        {.en = "MUK",
         .whilePaused = kNotPaused,
         .when =
             [](const R& r) {
                 return r.OnTableScreen() && !State().isCanRejoin && !State().isMUKReceive;
             },
         .label = "MUK_SET_DATA",
         .handle = &CallOnly<m::MoveToken, &R::OnMUK>},
        {.en = "CB", .whilePaused = kNotPaused, .when = always, .handle = &Areas<m::BootCollected>},
        {.en = "UC",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "UC",
         .handle = &Call<m::CoinsChanged, &R::OnUC>},
        // A roll result that does not read stops without a log entry.
        {.en = "RC",
         .whilePaused = kNotPaused,
         .when = [](const R& r) { return r.Screen() == "LudoPlay" && !State().isCanRejoin; },
         .handle = &Areas<m::RollResult>},
        {.en = "MAINTENANCE",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "MAINTENANCE",
         .handle = &Call<m::Maintenance, &R::OnMAINTENANCE>},
        // So does a capture.
        {.en = "KUK",
         .whilePaused = kNotPaused,
         .when = onTable,
         .before = &R::BeforeKUK,
         .handle = &Areas<m::KillToken>},
        {.en = "POWERSTABLE",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "POWERSTABLE",
         .handle = &Areas<m::PowerTable>},
        {.en = "RTS",
         .whilePaused = kNotPaused,
         .when = always,
         .handle = &Call<m::RequestSettled, &R::OnRTS>},
        {.en = "UTS",
         .whilePaused = kNotPaused,
         .when = [](const R& r) { return r.OnTableScreen() && !State().isCanRejoin; },
         .label = "UTS",
         .before = &R::BeforeUTS,
         .handle = &Areas<m::TurnStart>},
        {.en = "ERROR",
         .whilePaused = kNotPaused,
         .when = always,
         .handle = &Areas<m::GameRequestRefused>},
        {.en = "INAPPPOWERLIST",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "INAPPPOWERLIST",
         .handle = &Areas<m::PowerPackList>},
        {.en = "GTI", .whilePaused = kNotPaused, .when = always, .handle = &Areas<m::TableInfo>},
        // Added to the protocol: the referral answer and the credit answer.
        {.en = "GRC",
         .whilePaused = kNotPaused,
         .when = [](const R& r) { return r.Screen() == "Dashboard"; },
         .label = "GRC",
         .handle = &Areas<m::ReferralCode>},
        {.en = "COINSUPDATE",
         .whilePaused = kWhilePaused,
         .when = always,
         .label = "COINSUPDATE",
         .handle = &Areas<m::CoinsCredit>},
        // Added: the nonce a Google sign-in waits for.
        {.en = "GETNONCE",
         .whilePaused = kWhilePaused,
         .when = always,
         .label = "GETNONCE",
         .handle = &Areas<m::NonceReply>},
        // Added: every seat's dice seed commitment; it only goes into the dice record.
        {.en = "DSC", .whilePaused = kWhilePaused, .when = always},
        // Added: the table's quick chat and the result card's play again.
        {.en = "CHAT",
         .whilePaused = kNotPaused,
         .when = onTable,
         .label = "CHAT",
         .handle = &Areas<m::ChatMessage>},
        {.en = "PLAYAGAIN",
         .whilePaused = kWhilePaused,
         .when = onTable,
         .label = "PLAYAGAIN",
         .handle = &Areas<m::PlayAgainStatus>},
        // Added: the account's totals, the week's board, the daily reward, the profile edit; the
        // lobby shows them.
        {.en = "STATS",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "STATS",
         .handle = &Areas<m::PlayerStats>},
        {.en = "LEADERBOARD",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "LEADERBOARD",
         .handle = &Areas<m::Leaderboard>},
        {.en = "DAILYREWARD",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "DAILYREWARD",
         .handle = &Areas<m::DailyReward>},
        // A claim's answer is handled while paused too: it may carry coins just paid.
        {.en = "CLAIMDAILY",
         .whilePaused = kWhilePaused,
         .when = always,
         .label = "CLAIMDAILY",
         .handle = &Areas<m::DailyClaim>},
        {.en = "EDITPROFILE",
         .whilePaused = kNotPaused,
         .when = always,
         .label = "EDITPROFILE",
         .handle = &Areas<m::ProfileEdited>},
        // Added: the warning before a connection that sends too much is cut; nothing to show.
        {.en = "RATE_LIMIT", .whilePaused = kWhilePaused, .when = always},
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
    SetServerMessageReceiver([this](const Json& msg) { ReceiveData(msg); },
                             [this](const messages::ServerRecord& record) { Dispatch(record); });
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
    // A replay's messages were counted when they first came, and are not kept again.
    if (!State().replaying) {
        // Every message counts for the dice check as it arrives, also one held for a snapshot or
        // one the screen skips.
        RecordDice(en, data);
        KeepForReplay(en, e);
    }
    Incoming in;
    in.route = route;
    in.en = en;
    if (route->handle) {
        try {
            in.record = messages::DecodeServerMessage(en, data);
        } catch (const std::exception& ex) {
            in.refusal = ex.what();
        }
    }
    Deliver(std::move(in));
}

void SocketEventReceiver::Dispatch(const messages::ServerRecord& record) {
    if (!GS::Inst) {
        engine::log::Error("SocketEventReceiver : no global state, message dropped");
        return;
    }
    Incoming in;
    in.en = messages::EventOf(record);
    in.route = FindRoute(in.en);
    if (!in.route) return;
    in.record = record;
    Deliver(std::move(in));
}

void SocketEventReceiver::Deliver(Incoming in) {
    const Route& route = *in.route;
    // Everything after a rejoin snapshot waits until it is applied, in arrival order: a result,
    // a leave or a coin update must not overtake the moves before it.
    if (holding_) {
        held_.push_back(std::move(in));
        return;
    }
    if (in.en == "MUK" || in.en == "UTS" || in.en == "RJT_GTI") moveShown_ = false;
    if (State().isAppPause && !route.whilePaused) return;
    if (!route.when(*this)) return;
    if (!route.handle) return;
    if (route.before && !(this->*route.before)()) return;
    if (!routes::RunBefore(in.en)) return;
    // A bad field stops this one message where it is; what it set before stays.
    try {
        if (!in.record) {
            if (route.label) engine::log::Error("{} : {}", route.label, in.refusal);
            if (route.refused) (this->*route.refused)(in.refusal);
        } else {
            route.handle(*this, *in.record);
        }
    } catch (const std::exception& ex) {
        engine::log::Error("{} : {}", in.en, ex.what());
    }
}

// --- inline handlers

void SocketEventReceiver::OnSP(const messages::SignInReply& reply) {
    GS& gs = State();
    if (reply.refusal) {
        // The server refused the sign-in: the stored account stays as it is, for a later try.
        engine::log::Error("SP : sign-in refused ({})", *reply.refusal);
        link::OnReceiveAlertMessage(reply.msg);
        RunAreas(reply);  // at start-up the player chooses on the "Login" screen how to go on
        return;
    }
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
    }
    // The areas take the account signed in now (the next sign-in's, the credits still owed).
    RunAreas(reply);
    // What happened while the player was away (a table ended by a server stop, its fee back).
    if (!reply.notice.empty())
        link::OnReceiveAlertMessage(messages::Field<std::string>::Of(TrimQuotes(reply.notice)));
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
    // No table to come back to: a rejoin asked for by an earlier reply ends here. The lobby
    // loads in this frame: the player has waited for the sign-in, not for a pause.
    gs.isCanRejoin = false;
    ServerIsBack(gs);
    StartRoutine(loadScene("Dashboard", 0));
}

void SocketEventReceiver::RefusedRJT_GTI(const std::string& why) {
    engine::log::Error("RJT_GTI : refused: {}", why);
    EndRefusedRejoin();
}

void SocketEventReceiver::OnRJT_GTI(const messages::RejoinSnapshot& snapshot) {
    GS& gs = State();
    const bool fromPlay = snapshot.fromPlay;
    const std::string& type = snapshot.gameType;
    try {
        // The full rejoin seats the signed-in user; the on-screen one names it when it can.
        if (!fromPlay || snapshot.uid) RequireOwnUser(snapshot.uid);
    } catch (const std::exception& e) {
        RefusedRJT_GTI(e.what());
        return;
    }
    gs.gameType = type == "private"    ? GS::GameType::PLAYWITHFRIENDS
                  : type == "diceLess" ? GS::GameType::DICELESS
                                       : GS::GameType::ONLINE;
    gs.isMUKAnimation = false;
    // A running table: any result shown before belongs to an earlier game.
    isWD = false;
    HoldTurnEventsForSnapshot();
    // The full rejoin opens its table screen, on which the table applies the snapshot.
    if (!fromPlay)
        world().LoadScreen(gs.gameType == GS::GameType::DICELESS ? "LudoPlayDiceLess" : "LudoPlay");
    RunAreas(snapshot);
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
    std::vector<Incoming> held = std::move(held_);
    held_.clear();
    if (!held.empty())
        engine::log::Info("Rejoin applied: {} events that came after it follow", held.size());
    for (Incoming& in : held) Deliver(std::move(in));
}

void SocketEventReceiver::KeepForReplay(const std::string& en, const Json& envelope) {
    // The frame loop's real time: the gaps as the player saw them.
    State().tableTape.Keep(en, envelope, static_cast<int64_t>(world().clock().realTime * 1000));
}

void SocketEventReceiver::RecordDice(const std::string& en, const Json& data) {
    const messages::DiceKeys keys = messages::ReadDiceKeys(en, data);
    for (const dice_events::SeedRequest& r : dice_events::Record(en, keys, State().diceLedger)) {
        if (!SocketEventManager::Inst) return;
        const SocketEventManager& sem = *SocketEventManager::Inst;
        if (r.kind == dice_events::SeedRequest::Kind::Commit)
            link::SendData(sem.SEND_DSH(r.tbid, r.value));
        else
            link::SendData(sem.SEND_DSR(r.tbid, r.value));
    }
}

bool SocketEventReceiver::BeforeLT() {
    link::CloseLoadingScreen();
    return true;
}

void SocketEventReceiver::OnWD(const messages::WinnerDeclared&) {
    isWD = true;  // the table shows the result and its dice check
}

void SocketEventReceiver::OnRJTN(const messages::NoTable&) {
    link::CloseLoadingScreen();
    State().isAppPause = false;
    State().isCanRejoin = false;  // the table is gone: the rejoin is over
    if (!isWD) StartRoutine(loadScene("Dashboard"));
}

void SocketEventReceiver::OnIC(const messages::LobbyReady&) {
    if (Screen() == "Dashboard") link::CloseLoadingScreen();
}

void SocketEventReceiver::OnPSCO(const messages::PlayScreenOpen&) {
    const bool diceLess = State().gameType == GS::GameType::DICELESS;
    StartRoutine(loadScene(diceLess ? "LudoPlayDiceLess" : "LudoPlay"));
}

void SocketEventReceiver::OnMUK(const messages::MoveToken& move) {
    RunAreas(move);
    moveShown_ = State().isMUKAnimation;
}

void SocketEventReceiver::OnUC(const messages::CoinsChanged& coins) {
    State().userinfo.Chips = coins.coins;
}

void SocketEventReceiver::OnMAINTENANCE(const messages::Maintenance& maintenance) {
    const bool on = maintenance.on;
    // Also the answer to a game request: no table is coming, so its waiting goes (the lobby's
    // connecting panel with it).
    if (on) link::CloseLoadingScreen();
    link::receiveMaintenanceModeEvent(on);
}

bool SocketEventReceiver::BeforeKUK() {
    if (!moveShown_) {
        engine::log::Info("KUK dropped: the move it belongs to is not shown");
        return false;
    }
    moveShown_ = false;  // one capture per move
    return true;
}

void SocketEventReceiver::OnRTS(const messages::RequestSettled&) {
    link::CloseLoadingScreen();
}

bool SocketEventReceiver::BeforeUTS() {
    State().isMUKReceive = false;
    link::CloseLoadingScreen();
    return true;
}

void SocketEventReceiver::RunAreas(const messages::ServerRecord& record) {
    routes::Handle(record);
}

// --- routines

engine::Routine SocketEventReceiver::loadScene(std::string sceneName, double pause) {
    ScreenSwitch on(sceneName);
    if (on.joined()) co_return;
    co_await engine::ReleaseUnusedAssets();
    co_await on.Pause(pause);
    world().LoadScreen(sceneName);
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
