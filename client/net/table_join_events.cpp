/*
 * Turns the server's join and snapshot messages into the global game state, the seat panels and
 * the turn controller's player list. Set_GTI_Data comes first because it stores the own seat, and
 * TAD_DATA_SET applies a snapshot only once that seat is set. A private table gets its player list
 * in two steps: the snapshot is kept in the receiver, and setAllPlayerIndex builds the list from
 * it later. Players who sit down after the snapshot come in through setJTData. Past the ownership
 * check of "GTI", a field that throws ends the work where it stands, and what was stored before it
 * stays.
 */
#include "client/net/table_join_events.h"

#include <stdexcept>

#include "client/core/gs.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_receiver.h"
#include "client/net/table_event_values.h"
#include "client/net/table_panels.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/world.h"

namespace client::table_events {

namespace {

// Any other name, an empty one included, counts as an online table.
GS::GameType GameTypeOf(const std::string& wireName) {
    if (wireName == "private") return GS::GameType::PLAYWITHFRIENDS;
    if (wireName == "diceLess") return GS::GameType::DICELESS;
    return GS::GameType::ONLINE;
}

// Fills the panel of one seated player and makes its tokens.
void SeatPlayer(GameManager& gm, LudoMatchController& mc, const Json& entry) {
    const int32_t si = SeatValue(entry, "si");
    Players* panel = gm.GetPlayerSetIndex(si);
    // The throw also ends the seating of the entries after this one; TAD_DATA_SET logs it.
    if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(si));
    mc.updateScore(si, ServerText(entry, "score"));
    const Json& ui = ServerField(entry, "ui");
    LoadPanelPicture(*panel, ServerText(ui, "pp"));
    if (panel->playerName) panel->playerName->text = ServerText(ui, "un");
    ShowNode(panel->node());
    panel->status = "play";
    // A count of "-1" leaves the panel's turnCount as it was, while "2" sets it to 2. UTS_Set_Data
    // treats the field the same way.
    if (ServerText(entry, "timeOutCount") != "-1")
        panel->turnCount = ServerInt(entry, "timeOutCount");
    // A dice-less table shows no die.
    if (GS::Inst->gameType != GS::GameType::DICELESS) ShowNode(panel->diceObject);
    // QuietPanels walks this list at each turn start, so a panel missing here would keep its timer
    // ring and its die switched on.
    gm.ActivePlayerList.push_back(panel);
    panel->GeneRatePlayer();
}

void ApplySnapshot(SocketEventReceiver& receiver, const Json& data) {
    GS& gs = *GS::Inst;
    // The type is set before the seating loop because SeatPlayer reads it to decide whether a die
    // shows.
    gs.gameType = GameTypeOf(ServerText(data, "gameType"));
    TableParts table = RequireTable();
    table.mc->removeAllHomeControllerPlayer();
    gs.bootData.bootValue = ServerInt(data, "entryFee");
    gs.userinfo.Current_Table_ID = ServerText(data, "_id");
    gs.gameinfo.winScoreValue = ServerText(data, "winScore");
    gs.gameinfo.tabelId = gs.userinfo.Current_Table_ID;
    table.gm->ActivePlayerList.clear();
    // The own seat comes from the earlier "GTI"; the snapshot itself is not asked for it.
    table.gm->SetPlayerSeatIndex(gs.userinfo.Player_Seat);
    if (gs.gameType != GS::GameType::DICELESS && table.gm->TargetPointText)
        table.gm->TargetPointText->text = gs.gameinfo.winScoreValue;
    gs.gameinfo.maxPlayer = ServerText(data, "maxSeat");
    for (const Json& entry : ArrayField(data, "players")) {
        if (!IsSeatEntry(entry)) continue;  // an empty seat
        SeatPlayer(*table.gm, *table.mc, entry);
        // The entries of a private table are left out here because setAllPlayerIndex appends them
        // from the kept snapshot.
        if (gs.gameType != GS::GameType::PLAYWITHFRIENDS)
            table.mc->match_detail.player_info.push_back(MakePlayerInfo(entry));
    }
    if (gs.gameType == GS::GameType::PLAYWITHFRIENDS)
        receiver.playerTADData = data;  // its player list is made when the game starts
    else
        table.mc->SETUP_Player();
    const std::string tableStatus = ServerText(data, "tableStatus");
    if (gs.gameType == GS::GameType::PLAYWITHFRIENDS) {
        // Only the user named by "adminID" takes the first branch, and only while the status is
        // empty. Any status text, or another user's id, leads to closeInvitebuttons.
        if (tableStatus.empty() && ServerText(data, "adminID") == gs.userinfo.ID)
            table.gm->setinvitePlayer();
        else
            table.gm->closeInvitebuttons();
    }
    table.gm->updateWinPrizeTargetPoints();
    engine::log::Info("Set All Game Start Data --:: {}", data.dump());
}

}  // namespace

// Seat 2 gives index 2 and id 2: both carry the seat number, not the user's id. The token name and
// status are the same starting values for every entry.
PlayerInfo MakePlayerInfo(const Json& entry) {
    PlayerInfo info;
    info.index = SeatValue(entry, "si");
    info.id = info.index;
    const Json& ui = ServerField(entry, "ui");
    info.name = ServerText(ui, "un");
    info.profile_pic = ServerText(ui, "pp");
    info.tokenName = "blue";
    info.status = false;
    return info;
}

// True means the message was accepted, not that every field was read: a field that throws later is
// logged and the result is still true.
bool Set_GTI_Data(SocketEventReceiver& receiver, const Json& data) {
    GS& gs = *GS::Inst;
    try {
        RequireOwnSnapshot(data);
    } catch (const std::exception& e) {
        engine::log::Error("Set_GTI_Data : refused: {}", e.what());
        return false;
    }
    try {
        // This tests the type the client held before the message, so it has to run before the
        // assignment below replaces it.
        if (gs.gameType == GS::GameType::PLAYWITHFRIENDS) {
            // The user has just created or joined a private table: its screen comes first.
            link::OpenLoadingScreen("Please wait..");
            receiver.StartRoutine(receiver.loadScene("LudoPlay"));
        }
        gs.gameType = GameTypeOf(ServerText(data, "gameType"));
        engine::platform::SetNeverSleep(true);
        gs.gameinfo.tabelId = ServerText(data, "_id");
        // The link, the code and the entry fee are optional; an absent one keeps its earlier
        // value.
        if (HasServerField(data, "link"))
            gs.playWithFriendShareInviteLink = ServerText(data, "link");
        if (HasServerField(data, "code")) gs.inviteRoomCode = ServerText(data, "code");
        gs.userinfo.Current_Table_ID = gs.gameinfo.tabelId;
        gs.MaxPlayer = ServerInt(data, "maxSeat");
        gs.userinfo.Player_Seat = SeatValue(data, "si");
        if (HasServerField(data, "entryFee")) gs.bootData.bootValue = ServerInt(data, "entryFee");
        int seated = 0;
        // The count serves the log line only. Three entries of which one is an empty object give
        // 2.
        if (HasServerField(data, "players"))
            for (const Json& p : ArrayField(data, "players")) seated += !p.empty();
        engine::log::Info("Set all GTI Data --:: seat {} of {}, {} seated", gs.userinfo.Player_Seat,
                          gs.MaxPlayer, seated);
    } catch (const std::exception& e) {
        engine::log::Error("Set_GTI_Data : {}", e.what());
    }
    return true;
}

void TAD_DATA_SET(SocketEventReceiver& receiver, const Json& data) {
    engine::log::Info("Called TAD");
    // Seat 0 is a real seat and passes; -1 skips the snapshot, yet the overlay below still closes.
    if (GS::Inst->userinfo.Player_Seat != -1) {
        try {
            ApplySnapshot(receiver, data);
        } catch (const std::exception& e) {
            engine::log::Error("TAD_DATA_SET : {}", e.what());
        }
    }
    link::CloseLoadingScreen();
}

void setAllPlayerIndex(SocketEventReceiver& receiver) {
    LudoMatchController* mc = LudoMatchController::Inst;
    if (!mc) {
        link::Skipped("SocketEventReceiver.setAllPlayerIndex");
        return;
    }
    try {
        for (const Json& entry : ArrayField(receiver.playerTADData, "players"))
            if (IsSeatEntry(entry)) mc->match_detail.player_info.push_back(MakePlayerInfo(entry));
        // Runs once, after the whole list is in place. An entry that throws skips it, though the
        // entries before that one stay in the list.
        mc->SETUP_Player();
    } catch (const std::exception&) {
        // Stops without a log entry.
    }
}

void setJTData(SocketEventReceiver&, const Json& data) {
    try {
        // The results of "_id" and "ap" are dropped; if either read throws, the handler ends
        // before any panel changes.
        ServerText(data, "_id");
        const int32_t si = SeatValue(data, "si");
        ServerInt(data, "ap");
        GS& gs = *GS::Inst;
        // With the own seat 0, a message for seat 0 stops here and one for seat 2 goes on.
        if (gs.gameType != GS::GameType::PLAYWITHFRIENDS || si == gs.userinfo.Player_Seat) return;
        TableParts table = RequireTable();
        table.mc->updateScore(si, ServerText(data, "score"));
        Players* panel = table.gm->GetPlayerSetIndex(si);
        if (!panel) throw std::runtime_error("no seat panel for seat " + std::to_string(si));
        // Here "pp" and "un" lie at the top level of the message, not under "ui" as in a snapshot
        // entry.
        LoadPanelPicture(*panel, ServerText(data, "pp"));
        if (panel->playerName && HasServerField(data, "un"))
            panel->playerName->text = ServerText(data, "un");
        ShowNode(panel->node());
        panel->status = "play";
        panel->turnCount = ServerInt(data, "timeOutCount");
        // No dice-less test is needed, since only private tables get this far.
        ShowNode(panel->diceObject);
        table.gm->ActivePlayerList.push_back(panel);
        panel->GeneRatePlayer();
    } catch (const std::exception& e) {
        engine::log::Error("setJTData : {}", e.what());
    }
}

}  // namespace client::table_events
