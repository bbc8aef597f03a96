// Table join and snapshot: "TAD", the private-table flow ("GTI", "JT", "TAD") and their failures.

#include <gtest/gtest.h>

#include "client/net/messages/decode.h"
#include "client/table/table_join_events.h"
#include "tests/client/net/table_events_fixture.h"

namespace client::test {
namespace {

using TableJoin = TableEventsTest;

// The seat is still -1 from SetUp, so even two valid entries seat nobody, and the "private" type
// in the payload leaves the game type as it was.
TEST_F(TableJoin, SnapshotWhileNotSeatedOnlyClosesTheOverlay) {
    Show("LudoPlay");
    gs->gameType = GS::GameType::ONLINE;
    Event("TAD", Snapshot("private", Json::array({Player(0), Player(2)})));
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(gs->gameType, GS::GameType::ONLINE);
    EXPECT_TRUE(gm()->ActivePlayerList.empty());
    EXPECT_TRUE(gm()->ALLKUKARIS.empty());
    EXPECT_TRUE(gs->userinfo.Current_Table_ID.empty());
    for (Players* p : gm()->player_list) EXPECT_FALSE(Shown(p->node()));
}

TEST_F(TableJoin, OnlineSnapshotSeatsEveryListedPlayer) {
    Show("LudoPlay");
    gs->userinfo.Player_Seat = 2;
    gm()->player_list[2]->turnCount = 3;  // the panel of seat 0 (own seat 2: panels show 2,3,0,1)
    // Two usable entries among four: the empty object and the entry with just a score have no "si"
    // and must be skipped without stopping the rest.
    Json players = Json::array(
        {Player(0, "12", -1), Json::object(), Player(2, "40", 1), Json{{"score", "9"}}});
    Event("TAD", Snapshot("normal", players));
    Step(2);
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(gs->bootData.bootValue, 100);
    EXPECT_EQ(gs->userinfo.Current_Table_ID, "tb-1");
    EXPECT_EQ(gs->gameinfo.tabelId, "tb-1");
    EXPECT_EQ(gs->gameinfo.winScoreValue, "150");
    EXPECT_EQ(gs->gameinfo.maxPlayer, "4");
    // Panel 0 is the own seat; empty entries and entries without a seat leave panels hidden.
    EXPECT_EQ(gm()->player_list[0]->SeatIndex, 2);
    ASSERT_EQ(gm()->ActivePlayerList.size(), 2u);
    // The active list follows seat order here, not panel order: seat 0 comes first although the
    // own seat 2 sits in panel 0.
    EXPECT_EQ(gm()->ActivePlayerList[0]->SeatIndex, 0);
    EXPECT_EQ(gm()->ActivePlayerList[1]->SeatIndex, 2);
    for (int seat : {1, 3}) {
        EXPECT_FALSE(Shown(Panel(seat)->node())) << seat;
        EXPECT_TRUE(Panel(seat)->status.empty()) << seat;
    }
    for (int seat : {0, 2}) {
        EXPECT_TRUE(Shown(Panel(seat)->node())) << seat;
        EXPECT_TRUE(Shown(Panel(seat)->diceObject)) << seat;
        EXPECT_EQ(Panel(seat)->status, "play");
        // Freshly seated tokens all stand at step 1.
        EXPECT_EQ(Steps(seat), (std::vector<int>{1, 1, 1, 1})) << seat;
    }
    EXPECT_EQ(Panel(0)->turnCount, 3);  // "-1" keeps it
    EXPECT_EQ(Panel(2)->turnCount, 1);
    EXPECT_EQ(mc()->HomeOfSeat(0)->score->text, "12");
    EXPECT_EQ(mc()->HomeOfSeat(2)->score->text, "40");
    // Two seated players with four tokens each make 8.
    EXPECT_EQ(gm()->ALLKUKARIS.size(), 8u);
    ASSERT_EQ(mc()->match_detail.player_info.size(), 2u);
    const PlayerInfo& first = mc()->match_detail.player_info[0];
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(first.name, "P0");
    EXPECT_EQ(first.tokenName, "blue");
    EXPECT_EQ(gm()->TargetPointText->text, "150");
    // The prize matches the entry fee of 100 times the "4" of maxSeat, not times the two players
    // seated.
    EXPECT_EQ(gm()->WinPrizeText->text, "400");
    EXPECT_TRUE(Logged("Set All Game Start Data --:: "));

    // A second snapshot rebuilds the table instead of adding to it.
    Event("TAD", Snapshot("normal", Json::array({Player(0), Player(2)})));
    Step(2);
    // Appending instead of rebuilding would give 4 players and 16 tokens here.
    EXPECT_EQ(gm()->ActivePlayerList.size(), 2u);
    EXPECT_EQ(gm()->ALLKUKARIS.size(), 8u);
}

TEST_F(TableJoin, BadSnapshotIsLoggedKeepsWhatItSetAndClosesTheOverlay) {
    Show("LudoPlay");
    gs->userinfo.Player_Seat = 0;
    // Seat 0 is listed before the bad seat 7, so it is already seated when the failure comes.
    // Nothing is rolled back, which is why the table ID and one active player remain below.
    Event("TAD", Snapshot("normal", Json::array({Player(0), Player(7)})));
    EXPECT_TRUE(Logged("TAD_DATA_SET : \"si\" 7 is outside 0..3"));
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(gs->userinfo.Current_Table_ID, "tb-1");
    EXPECT_EQ(gm()->ActivePlayerList.size(), 1u);

    Json noFee = Snapshot("normal", Json::array({Player(0)}));
    // This failure comes from a missing key rather than from a value out of range.
    noFee.erase("entryFee");
    Event("TAD", noFee);
    EXPECT_TRUE(Logged("TAD_DATA_SET : "));
    EXPECT_FALSE(loading->IsOpen());
}

// Walks the creator's path in order: "GTI" gives the seat and starts the screen switch, a delayed
// snapshot fills the table, "JT" adds the friend, and "TAD" starts the game. Each stage relies on
// the state left by the one before.
TEST_F(TableJoin, PrivateTableFromCreationToStart) {
    Show("Dashboard");
    gs->gameType = GS::GameType::PLAYWITHFRIENDS;  // "CPT" was sent
    Json gti = Snapshot("private", Json::array({Player(0)}), "");
    gti["si"] = 0;
    gti["uid"] = "me";
    // A number here, where Snapshot gives text; MaxPlayer below still has to come out as 2.
    gti["maxSeat"] = 2;
    gti["code"] = "AB12C";
    gti["link"] = "http://127.0.0.1/ludo/join?code=AB12C&type=private";
    Event("GTI", gti);
    // The overlay stays open across the screen switch and closes once the delayed snapshot is
    // applied.
    EXPECT_TRUE(loading->IsOpen());
    EXPECT_EQ(gs->userinfo.Player_Seat, 0);
    EXPECT_EQ(gs->MaxPlayer, 2);
    EXPECT_EQ(gs->inviteRoomCode, "AB12C");
    StepSeconds(0.2);  // the screen switch
    EXPECT_EQ(world().screenName(), "LudoPlay");
    // At 0.2 s the new screen is up but the snapshot isn't applied yet, so nobody is seated. The
    // next step brings the total to 0.6 s, past the 0.5 s delay.
    EXPECT_TRUE(gm()->ActivePlayerList.empty());
    StepSeconds(0.4);  // the delayed snapshot, 0.5 s after the "GTI"
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_TRUE(Shown(gm()->inviteScreen));  // the creator waits with the invite view
    EXPECT_TRUE(Shown(gm()->waitForOtherPlayer));
    // While the creator waits, the player list stays empty, and the snapshot is kept in
    // playerTADData for the start of the game.
    EXPECT_TRUE(mc()->match_detail.player_info.empty());
    EXPECT_EQ(receiver->playerTADData.players->size(), 1u);

    // "JT" for the own seat changes nothing; for the friend it seats the friend.
    Event("JT", Json{{"_id", "tb-1"},
                     {"si", 0},
                     {"ap", 1},
                     {"score", "0"},
                     {"pp", ""},
                     {"timeOutCount", 0}});
    EXPECT_EQ(gm()->ActivePlayerList.size(), 1u);
    Event("JT", Json{{"_id", "tb-1"},
                     {"si", 2},
                     {"ap", "2"},
                     {"score", "5"},
                     {"pp", ""},
                     {"timeOutCount", 1}});
    // The friend's "ap" came as the text "2" and the earlier one as the number 1; the text form
    // must seat a player as well.
    ASSERT_EQ(gm()->ActivePlayerList.size(), 2u);
    EXPECT_TRUE(Shown(Panel(2)->node()));
    EXPECT_EQ(Panel(2)->status, "play");
    EXPECT_EQ(Panel(2)->turnCount, 1);
    EXPECT_EQ(Steps(2), (std::vector<int>{1, 1, 1, 1}));
    // A "JT" whose "ap" is not a number fails and is logged.
    Event("JT", Json{{"_id", "tb-1"}, {"si", 2}, {"ap", "x"}});
    EXPECT_TRUE(Logged("setJTData : "));

    // This snapshot has the default "running" status, while the one in the "GTI" had an empty
    // status and left the invite view up.
    Event("TAD", Snapshot("private", Json::array({Player(0), Player(2)})));
    EXPECT_FALSE(Shown(gm()->inviteScreen));
    EXPECT_FALSE(Shown(gm()->waitForOtherPlayer));
    // The player list comes from the kept snapshot, not from this "TAD".
    ASSERT_EQ(mc()->match_detail.player_info.size(), 1u);
    // The kept snapshot listed seat 0 alone, so there is one entry although this "TAD" names two
    // players.
    EXPECT_EQ(mc()->match_detail.player_info[0].index, 0);
}

TEST_F(TableJoin, JoinerOfAPrivateTableAndJoinsElsewhereChangeNothing) {
    Show("LudoPlay");
    gs->userinfo.Player_Seat = 2;
    gs->gameType = GS::GameType::PLAYWITHFRIENDS;
    Json snapshot = Snapshot("private", Json::array({Player(0), Player(2)}), "");
    snapshot["adminID"] = "someone-else";
    // Starts the delayed routine directly, without a "GTI", since the table screen is already
    // loaded. Stepping 0.6 s passes its 0.5 s wait.
    receiver->StartRoutine(
        table_events::waitUntilSceneLoad(*receiver, messages::DecodeTableSnapshot(snapshot)));
    StepSeconds(0.6);
    EXPECT_FALSE(Shown(gm()->inviteScreen));  // only the creator sees the invite view
    // Both players are seated although the invite view stays hidden, so not being the creator
    // affects the view and not the seating.
    EXPECT_EQ(gm()->ActivePlayerList.size(), 2u);

    // With the game type switched to ONLINE, a "JT" must be ignored even though seat 1 is free and
    // the payload is well formed.
    gs->gameType = GS::GameType::ONLINE;
    Event("JT", Json{{"_id", "tb-1"},
                     {"si", 1},
                     {"ap", 3},
                     {"score", "0"},
                     {"pp", ""},
                     {"timeOutCount", 0}});
    EXPECT_EQ(gm()->ActivePlayerList.size(), 2u);
    EXPECT_FALSE(Shown(Panel(1)->node()));
}

// The entry fee's coins fly on "CB"; "POWERSTABLE" shows the four power counts.
TEST_F(TableJoin, EntryFeeAndPowerCountsReachTheTable) {
    SeatOnline({0, 2});
    gs->gameinfo.maxPlayer = "2";
    Event("CB", Json::object());
    // A few frames let the coins appear under the "UI" node; they are counted by name while still
    // there.
    Step(10);
    size_t coins = 0;
    for (const auto& ch : world().FindNode("UI")->children()) coins += ch->name() == "ChipsPrefab";
    EXPECT_GT(coins, 0u);

    // Counts may arrive as numbers or as text, and a zero is shown as "0x" rather than left blank.
    Event("POWERSTABLE",
          Json{{"evenPower", 3}, {"oddPower", "1"}, {"highPower", 0}, {"lowPower", 12}});
    EXPECT_EQ(gm()->evenTxt->text, "3x");
    EXPECT_EQ(gm()->oddTxt->text, "1x");
    EXPECT_EQ(gm()->highTxt->text, "0x");
    EXPECT_EQ(gm()->lowTxt->text, "12x");
}

}  // namespace
}  // namespace client::test
