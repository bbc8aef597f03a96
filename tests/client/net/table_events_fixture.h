/*
 * Drives a client with real table screens by handing it JSON messages as if the server had sent
 * them, then reads back what the table shows. Static builders make the message bodies, Event
 * passes them to the receiver, and Step lets frames run so the effects appear. SeatOnline chains
 * these into a running table. The accessors read the singleton Inst pointers on each call, so they
 * follow a screen change instead of keeping an old table.
 */
#pragma once

// The client fixture with the real table screens (and an archive holding their sprites), the
// background handling, and the server's table payloads built the way the server sends them.

#include <set>
#include <string>
#include <vector>

#include "client/table/ludo_reconnection.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/players.h"
#include "client/table/table_screen.h"
#include "client/table/table_services.h"
#include "engine/asset_archive.h"
#include "tests/client/net/client_fixture.h"
#include "tests/client/table/table_fixture.h"

namespace client::test {

class TableEventsTest : public ClientFixture {
  protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The process id keeps parallel test runs from writing the same file; the sequence number
        // separates tests inside one process.
        archiveFile_ = std::filesystem::temp_directory_path() /
                       ("table-events-" + std::to_string(::getpid()) + "-" +
                        std::to_string(engine::log::NextSeq()) + ".zip");
        client::testing::WriteArchive(archiveFile_, client::testing::TableSpriteNames());
        archive_ = engine::AssetArchive::Open(archiveFile_.string());
        // SetCurrent takes a plain pointer while archive_ keeps ownership, so archive_ has to
        // outlive its use as the current archive.
        engine::AssetArchive::SetCurrent(archive_.get());
        table_services::SetScreenSize({1080, 1920});
        RegisterTableScreens(world());
        reconnection = CreateLudoReconnection(world());
        gs->userinfo.ID = "me";
        // Seat -1 means not seated yet. Tests that expect a snapshot to fill the table must set a
        // seat first.
        gs->userinfo.Player_Seat = -1;
    }
    // The base fixture goes down first, while the archive is still current. The current pointer is
    // then cleared before its owner is reset, so it never dangles.
    void TearDown() override {
        ClientFixture::TearDown();
        engine::AssetArchive::SetCurrent(nullptr);
        archive_.reset();
        std::error_code ec;
        // With an error_code, remove reports a failure through ec instead of throwing, so a
        // leftover file doesn't fail the test.
        std::filesystem::remove(archiveFile_, ec);
    }

    void Show(const std::string& screen) {
        world().LoadScreenNow(screen);
        Step();
    }
    void Event(const std::string& en, const Json& data) {
        receiver->ReceiveData(Json{{"en", en}, {"data", data}});
    }
    // Steps until no token moves (at most `limit` frames).
    void StepUntilStill(int limit = 3000) {
        // Reaching the limit ends the loop silently; a test that depends on stillness should check
        // the result itself.
        for (int i = 0; i < limit && gs->isMUKAnimation; ++i) Step();
        Step(2);
    }

    // A "TAD" player entry.
    static Json Player(int si, const std::string& score = "0", int timeOutCount = 0) {
        // The score is text while the seat is a number. Seat 2 gets the name "P2".
        return Json{{"si", si},
                    {"score", score},
                    {"ui", {{"un", "P" + std::to_string(si)}, {"pp", ""}}},
                    {"timeOutCount", timeOutCount}};
    }
    // The adminID equals the user ID from SetUp, so the client counts as the table's creator
    // unless a test overwrites it.
    static Json Snapshot(const std::string& gameType, Json players,
                         const std::string& tableStatus = "running") {
        return Json{
            {"gameType", gameType},       {"entryFee", 100}, {"_id", "tb-1"},
            {"winScore", "150"},          {"maxSeat", "4"},  {"players", std::move(players)},
            {"tableStatus", tableStatus}, {"adminID", "me"}};
    }
    // A seat entry of "tb_data" / rejoin "players".
    static Json Seat(int si, std::vector<int> positions, int timeOutCount = 0,
                     std::vector<int> powers = {1, 2, 3, 4}, const std::string& status = "") {
        // The powers are read by index without a check, so pass at least four, in the order even,
        // odd, high, low. The score follows the seat: seat 2 gets "20".
        return Json{{"si", si},
                    {"score", std::to_string(si * 10)},
                    {"ui", {{"un", "P" + std::to_string(si)}, {"pp", ""}}},
                    {"evenPower", powers[0]},
                    {"oddPower", powers[1]},
                    {"highPower", powers[2]},
                    {"lowPower", powers[3]},
                    {"timeOutCount", timeOutCount},
                    {"currentTokenPosition", positions},
                    {"playerStatus", status}};
    }
    static Json Turn(int si, Json tbData, int dice = 0) {
        return Json{{"si", si}, {"tt", 30}, {"diceValue", dice}, {"tb_data", std::move(tbData)}};
    }

    // An online table on screen: own seat 0, the others seated as listed.
    void SeatOnline(const std::vector<int>& seats, int ownSeat = 0) {
        // The seat must be set before the "TAD", because a snapshot that arrives at seat -1 seats
        // nobody. The own seat isn't added automatically, so list it in seats too.
        Show("LudoPlay");
        gs->gameType = GS::GameType::ONLINE;
        gs->userinfo.Player_Seat = ownSeat;
        Json players = Json::array();
        for (int s : seats) players.push_back(Player(s));
        Event("TAD", Snapshot("normal", players));
        Step(2);
    }

    GameManager* gm() const { return GameManager::Inst; }
    LudoMatchController* mc() const { return LudoMatchController::Inst; }
    // Looks up by seat number, which differs from the position in player_list when the own seat
    // isn't 0.
    Players* Panel(int seat) const { return gm()->GetPlayerSetIndex(seat); }
    LudoPlayer* Token(int seat, int number) const {
        return mc()->ReceivePASSHomePlayer(mc()->HomeOfSeat(seat), number);
    }
    std::vector<int> Steps(int seat) const {
        std::vector<int> out;
        // A seat without a home gives an empty list, so a comparison fails cleanly instead of
        // crashing.
        if (auto* h = mc()->HomeOfSeat(seat))
            for (LudoPlayer* t : h->All_player) out.push_back(t->MovementStep);
        return out;
    }
    // Visibility is read from scale, so a node in the middle of a scaling animation counts as
    // hidden. Parents aren't looked at.
    static bool Shown(const engine::Node* n) { return n && n->scale.x == 1; }

    // Empty when the board agrees with itself: every token on the path is listed once, on the
    // cell of its step and on no other, and is drawn within that cell; otherwise what differs.
    std::string BoardDisagreement() const {
        // A set keeps a cell that appears in several homes' paths from being scanned more than
        // once, which would inflate the listed count.
        std::set<LudoBoxProperty*> cells;
        for (LudoHomeController* h : mc()->Homes()) {
            cells.insert(h->way_Point.begin(), h->way_Point.end());
            cells.insert(h->home_point.begin(), h->home_point.end());
        }
        const float spread = 1.3f;  // the widest spot of a shared cell is 1.2 from its centre
        std::string out;
        for (LudoHomeController* h : mc()->Homes()) {
            for (LudoPlayer* t : h->All_player) {
                const std::string name = t->node()->name();
                int listed = 0, onOwn = 0;
                LudoBoxProperty* own = t->CellAt(t->MovementStep);
                for (LudoBoxProperty* c : cells)
                    for (LudoPlayer* p : c->PlayerAdd)
                        if (p == t) {
                            ++listed;
                            onOwn += c == own;
                        }
                // A token without a cell for its step is skipped. One left behind in its old cell
                // after a move gives listed 2 and onOwn 1, and is reported.
                if (own && (listed != 1 || onOwn != 1))
                    out += name + " at " + std::to_string(t->MovementStep) + " listed " +
                           std::to_string(listed) + " times, " + std::to_string(onOwn) +
                           " on its cell; ";
                if (own &&
                    engine::Vec3::Distance(t->node()->position, own->BoardPosition()) > spread)
                    out += name + " drawn away from its cell; ";
            }
        }
        return out;
    }

    LudoReconnection* reconnection = nullptr;

  private:
    std::filesystem::path archiveFile_;
    std::unique_ptr<engine::AssetArchive> archive_;
};

}  // namespace client::test
