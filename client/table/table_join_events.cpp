/*
 * Carries the server's table messages into GS and onto the seat panels. Set_GTI_Data comes first
 * and stores the own seat, without which TAD_DATA_SET ignores the snapshot. The snapshot then
 * seats the players; at a private table it is also kept in the receiver, where setAllPlayerIndex
 * later reads the player list, and setJTData seats those who join afterwards. Each entry point
 * catches its own exceptions, so a bad value ends that step but leaves what was already written.
 */
#include "client/table/table_join_events.h"

#include <stdexcept>

#include "client/core/gs.h"
#include "client/net/other_areas.h"
#include "client/net/own_user.h"
#include "client/net/socket_event_receiver.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "client/table/table_panels.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/world.h"

namespace client::table_events {

namespace {

// Any name other than the two listed, an unknown one included, gives an online game.
GS::GameType GameTypeOf(const std::string& wireName) {
    if (wireName == "private") return GS::GameType::PLAYWITHFRIENDS;
    if (wireName == "diceLess") return GS::GameType::DICELESS;
    return GS::GameType::ONLINE;
}

// The creator of a private table, read when the invite view is decided.
const std::string& AdminOf(const messages::TableSnapshot& t) {
    if (!t.adminID) throw ServerValueError("missing key \"adminID\"");
    return *t.adminID;
}

// Fills the panel of one seated player and makes its tokens.
void SeatPlayer(GameManager& gm, LudoMatchController& mc, const messages::SnapshotPlayer& p) {
    // The panel is checked before anything is written, so a seat without one throws with nothing
    // half filled. When timeOutCount is absent, turnCount keeps its earlier value.
    Players* panel = gm.GetPlayerSetIndex(p.si);
    if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(p.si));
    mc.updateScore(p.si, p.score);
    LoadPanelPicture(*panel, p.picture);
    if (panel->playerName) panel->playerName->text = p.name;
    ShowNode(panel->node());
    panel->status = "play";
    if (p.timeOutCount) panel->turnCount = *p.timeOutCount;
    // A dice-less table shows no die.
    if (GS::Inst->gameType != GS::GameType::DICELESS) ShowNode(panel->diceObject);
    gm.ActivePlayerList.push_back(panel);
    panel->GeneRatePlayer();
}

// The snapshot, value by value: a value that did not read stops it there.
void ApplySnapshot(SocketEventReceiver& receiver, const messages::TableSnapshot& t) {
    // Nothing is rolled back on a failure: if the third player's entry does not read, the first
    // two stay seated and the steps below are skipped. The game type is set first because
    // SeatPlayer reads it to decide on the die.
    GS& gs = *GS::Inst;
    gs.gameType = GameTypeOf(*t.gameType);
    TableParts table = RequireTable();
    table.mc->removeAllHomeControllerPlayer();
    gs.bootData.bootValue = *t.entryFee;
    gs.userinfo.Current_Table_ID = *t.id;
    gs.gameinfo.winScoreValue = *t.winScore;
    gs.gameinfo.tabelId = gs.userinfo.Current_Table_ID;
    // Emptied before seating, since SeatPlayer appends and a repeated snapshot would otherwise
    // list the same panels twice.
    table.gm->ActivePlayerList.clear();
    table.gm->SetPlayerSeatIndex(gs.userinfo.Player_Seat);
    if (gs.gameType != GS::GameType::DICELESS && table.gm->TargetPointText)
        table.gm->TargetPointText->text = gs.gameinfo.winScoreValue;
    gs.gameinfo.maxPlayer = *t.maxSeat;
    for (const messages::Field<messages::SnapshotPlayer>& entry : *t.players) {
        SeatPlayer(*table.gm, *table.mc, *entry);
        if (gs.gameType != GS::GameType::PLAYWITHFRIENDS)
            table.mc->match_detail.player_info.push_back(MakePlayerInfo(*entry));
    }
    if (gs.gameType == GS::GameType::PLAYWITHFRIENDS)
        receiver.playerTADData = t;  // its player list is made when the game starts
    else
        table.mc->SETUP_Player();
    const std::string& tableStatus = *t.tableStatus;
    if (gs.gameType == GS::GameType::PLAYWITHFRIENDS) {
        // The creator is compared only when the status is empty, so a private table with any other
        // status never needs adminID. Invite buttons stay for the creator alone; for everyone else
        // they are closed.
        if (tableStatus.empty() && AdminOf(t) == gs.userinfo.ID)
            table.gm->setinvitePlayer();
        else
            table.gm->closeInvitebuttons();
    }
    table.gm->updateWinPrizeTargetPoints();
    engine::log::Info("Set All Game Start Data --:: table {}, {} seated", *t.id,
                      table.gm->ActivePlayerList.size());
}

}  // namespace

// The seat number serves as both index and id, and each player starts with the token name "blue"
// and status false.
PlayerInfo MakePlayerInfo(const messages::SnapshotPlayer& p) {
    PlayerInfo info;
    info.index = p.si;
    info.id = info.index;
    info.name = p.name;
    info.profile_pic = p.picture;
    info.tokenName = "blue";
    info.status = false;
    return info;
}

// Returns false only when the user check fails, before any state changes. A later value that does
// not read is logged and the result is still true, with the fields set up to that point kept.
bool Set_GTI_Data(SocketEventReceiver& receiver, const messages::TableInfo& t) {
    GS& gs = *GS::Inst;
    try {
        RequireOwnUser(*t.uid);
    } catch (const std::exception& e) {
        engine::log::Error("Set_GTI_Data : refused: {}", e.what());
        return false;
    }
    try {
        // Tests the type from before this message, which the assignment below overwrites, so the
        // two steps cannot be swapped.
        if (gs.gameType == GS::GameType::PLAYWITHFRIENDS) {
            // The user has just created or joined a private table: its screen comes first.
            link::OpenLoadingScreen("Please wait..");
            receiver.StartRoutine(receiver.loadScene("LudoPlay"));
        }
        gs.gameType = GameTypeOf(*t.gameType);
        engine::platform::SetNeverSleep(true);
        gs.gameinfo.tabelId = *t.id;
        if (t.link) gs.playWithFriendShareInviteLink = *t.link;
        if (t.code) gs.inviteRoomCode = *t.code;
        gs.userinfo.Current_Table_ID = gs.gameinfo.tabelId;
        gs.MaxPlayer = *t.maxSeat;
        gs.userinfo.Player_Seat = *t.si;
        // The field must have read, but its value may be absent; then the earlier bootValue stays.
        if (*t.entryFee) gs.bootData.bootValue = **t.entryFee;
        engine::log::Info("Set all GTI Data --:: seat {} of {}, {} seated", gs.userinfo.Player_Seat,
                          gs.MaxPlayer, *t.seated);
    } catch (const std::exception& e) {
        engine::log::Error("Set_GTI_Data : {}", e.what());
    }
    return true;
}

// A seat of -1 means no own seat is known, and the snapshot is ignored. The loading screen closes
// on each path, after a failure too, so the user is not left behind it.
void TAD_DATA_SET(SocketEventReceiver& receiver, const messages::TableSnapshot& snapshot) {
    engine::log::Info("Called TAD");
    if (GS::Inst->userinfo.Player_Seat != -1) {
        try {
            ApplySnapshot(receiver, snapshot);
        } catch (const std::exception& e) {
            engine::log::Error("TAD_DATA_SET : {}", e.what());
        }
    }
    link::CloseLoadingScreen();
}

// Needs the snapshot that ApplySnapshot stored for a private table. SETUP_Player runs only after
// the whole list has been added; an entry that throws leaves it uncalled.
void setAllPlayerIndex(SocketEventReceiver& receiver) {
    LudoMatchController* mc = LudoMatchController::Inst;
    if (!mc) {
        link::Skipped("SocketEventReceiver.setAllPlayerIndex");
        return;
    }
    try {
        for (const auto& entry : *receiver.playerTADData.players)
            mc->match_detail.player_info.push_back(MakePlayerInfo(*entry));
        mc->SETUP_Player();
    } catch (const std::exception&) {
        // Stops without a log entry.
    }
}

void setJTData(SocketEventReceiver&, const messages::PlayerJoined& j) {
    try {
        GS& gs = *GS::Inst;
        // Joins at other game types, and the own one, return before the table is touched.
        if (gs.gameType != GS::GameType::PLAYWITHFRIENDS || j.si == gs.userinfo.Player_Seat) return;
        TableParts table = RequireTable();
        table.mc->updateScore(j.si, *j.score);
        Players* panel = table.gm->GetPlayerSetIndex(j.si);
        if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(j.si));
        LoadPanelPicture(*panel, *j.picture);
        // The name is optional here and the old text stays without it, whereas a missing score,
        // picture or timeOutCount ends the join.
        if (panel->playerName && j.name) panel->playerName->text = *j.name;
        ShowNode(panel->node());
        panel->status = "play";
        panel->turnCount = *j.timeOutCount;
        ShowNode(panel->diceObject);
        table.gm->ActivePlayerList.push_back(panel);
        panel->GeneRatePlayer();
    } catch (const std::exception& e) {
        engine::log::Error("setJTData : {}", e.what());
    }
}

// The snapshot is taken by value because the routine resumes half a second later, when the
// caller's copy may be gone. The receiver is a reference and must outlive that wait.
engine::Routine waitUntilSceneLoad(SocketEventReceiver& receiver,
                                   messages::TableSnapshot snapshot) {
    co_await engine::Seconds(0.5);
    TAD_DATA_SET(receiver, snapshot);
}

}  // namespace client::table_events
