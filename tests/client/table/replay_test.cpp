// A finished game played again from its kept messages: the same board and result card, the bar's
// pause, step and speed, and nothing sent or kept while it runs.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "client/core/game_history.h"
#include "client/net/other_areas.h"
#include "client/table/dice_proof_card.h"
#include "client/table/play_again_card.h"
#include "client/table/replay_host.h"
#include "engine/draw_list.h"
#include "engine/hit_test.h"
#include "tests/client/table/table_events_fixture.h"

namespace client::test {
namespace {

// The tests first play a live game with PlayGame, which the history keeps, then hand the kept
// entry to a replay host with Start and step until the result. `board_` and `ranks_` hold how the
// live game ended, for comparison with the replay. `host` is null until Start has run.
class Replay : public TableEventsTest {
  protected:
    void SetUp() override {
        TableEventsTest::SetUp();
        // The process id and a sequence number go into the name, so neither tests running side by
        // side nor later tests in this process find each other's games.
        historyDir_ = std::filesystem::temp_directory_path() /
                      ("replay-history-" + std::to_string(::getpid()) + "-" +
                       std::to_string(engine::log::NextSeq()));
        gs->history = std::make_shared<GameHistory>(historyDir_.string());
        // A known balance, to check after the replay that it left the account alone.
        gs->userinfo.Chips = 900;
    }

    // One turn is three messages: the turn start, the roll and the move. The pauses let each be
    // played out before the next one comes, and the pause test counts on exactly this group of
    // three.
    void Play(int seat, int dice, int token) {
        Event("UTS", Turn(seat, Json::array(), dice));
        Step(2);
        Event("RC", Json{{"si", seat}, {"ak_si", seat}, {"diceValue", dice}});
        StepSeconds(1);
        Event("MUK", Json{{"si", seat}, {"kukari", token}, {"diceValue", dice}, {"score", "5"}});
        StepUntilStill();
        StepSeconds(0.5);
    }

    // A two-seat public game as the server plays it, from the lobby to the result card.
    void PlayGame() {
        Show("Dashboard");
        gs->gameType = GS::GameType::ONLINE;
        Event("GTI", Json{{"gameType", "normal"},
                          {"_id", table_},
                          {"maxSeat", 2},
                          {"entryFee", 100},
                          {"players", Json::array()},
                          {"si", 0},
                          {"uid", "me"}});
        Event("PSCO", Json::object());
        // The table's screen loads over some frames, so this waits up to 120 of them. The seats
        // are sent after that, when there is a table to receive them.
        for (int i = 0; i < 120 && world().screenName() != "LudoPlay"; ++i) Step();
        ASSERT_EQ(world().screenName(), "LudoPlay");
        Step(2);
        // The two players sit at 0 and 2, so the empty object holds the place of seat 1 in the
        // list.
        Json tad = Snapshot("normal", Json::array({Player(0), Json::object(), Player(2)}));
        tad["_id"] = table_;
        tad["maxSeat"] = "2";
        Event("TAD", tad);
        StepSeconds(1);
        Play(0, 6, 0);
        Play(2, 4, 1);
        Play(0, 3, 0);
        Play(2, 5, 1);
        Event("WD", Result());
        StepSeconds(2.5);
        ASSERT_TRUE(Shown(gm()->ResultScreen));
        // Read while the table is still up, because the next screen change takes the tokens and
        // the result card away.
        board_ = {Steps(0), Steps(2)};
        ranks_ = RankTexts();
        Show("Dashboard");
    }

    Json Result() const {
        Json players = Json::array();
        players.push_back(Json{{"si", 0},
                               {"rank", 1},
                               {"score", "60"},
                               {"prize", "180"},
                               {"ui", {{"_id", "me"}, {"un", "Asha"}, {"pp", ""}}}});
        players.push_back(Json{{"si", 2},
                               {"rank", 2},
                               {"score", "20"},
                               {"prize", "0"},
                               {"ui", {{"_id", "seat2"}, {"un", "Botty"}, {"pp", ""}}}});
        return Json{{"tbid", table_}, {"players", players}};
    }

    // Every text on the result card (names, places, prizes), in tree order.
    std::vector<std::string> RankTexts() const {
        std::vector<std::string> out;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
            if (n == DiceProofCard::Inst->DiceProofMark) return;  // the dice check's own
            if (auto* t = n->GetComponent<engine::Text>()) out.push_back(t->text);
            for (size_t i = 0; i < n->ChildCount(); ++i) walk(n->Child(i));
        };
        walk(gm()->ResultScreen);
        // The comparison ends before the "LOBBY" label, so the texts from there on, which are not
        // part of the ranking, cannot make it fail. Without such a label the whole list is kept.
        out.resize(std::find(out.begin(), out.end(), "LOBBY") - out.begin());
        return out;
    }

    HistoryEntry Kept() const {
        const std::vector<HistoryEntry> games = gs->history->Newest();
        EXPECT_EQ(games.size(), 1u);
        // An EXPECT does not stop the function, so an empty history gives back an empty entry
        // instead of reading the front of an empty list.
        return games.empty() ? HistoryEntry{} : games.front();
    }

    // Steps until the replay has handed on every message and the result card shows.
    int UntilResult(int frameLimit = 60 * 90) {
        // Returns how many frames it took, which the speed test compares. Reaching the limit, 5400
        // frames or 90 s, is not reported as a failure, so callers that depend on the end check
        // for it themselves. `gm()` is tested first because the table may not be loaded yet.
        int f = 0;
        for (; f < frameLimit; ++f) {
            Step();
            if (host->delivered() == host->total() && gm() && Shown(gm()->ResultScreen)) break;
        }
        return f;
    }

    ReplayHost* Start(const HistoryEntry& entry) {
        host = CreateReplayHost(world());
        std::string error;
        EXPECT_TRUE(host->Start(entry, error)) << error;
        return host;
    }

    // The last message handed on.
    std::string LastEvent() const {
        // Looks the message up in the one kept game, so it fits just a replay of that game, and at
        // least one message must have been handed on: with none, the index would fall before the
        // first.
        const HistoryEntry e = Kept();
        return e.messages[host->delivered() - 1].envelope["en"].get<std::string>();
    }

    void TearDown() override {
        // The table is taken down before its history folder is deleted. The error code overload
        // keeps a failed deletion from throwing out of the teardown.
        TableEventsTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(historyDir_, ec);
    }

    std::filesystem::path historyDir_;
    // A table of its own per test: a result is kept once per table.
    const std::string table_ = "tb-" + std::to_string(engine::log::NextSeq());
    ReplayHost* host = nullptr;
    std::vector<std::vector<int>> board_;
    std::vector<std::string> ranks_;
};

TEST_F(Replay, AKeptGameIsPlayedAgainToTheSameBoardAndResultCardWithItsDiceMark) {
    PlayGame();
    HistoryEntry entry = Kept();
    ASSERT_TRUE(entry.Replayable());
    std::vector<std::string> events;
    for (const RecordedMessage& m : entry.messages) events.push_back(m.envelope["en"]);
    EXPECT_EQ(events.front(), "GTI");
    EXPECT_EQ(events.back(), "WD");
    // PlayGame plays four turns, and each of them has one move.
    EXPECT_EQ(std::count(events.begin(), events.end(), "MUK"), 4);
    EXPECT_TRUE(gs->tableTape.empty()) << "the messages went with the game";

    // `entry` is a copy, so the mark is set for this replay without changing the kept game. The
    // table id is cleared so that one left behind by the replay would show up at the end.
    entry.diceMark = "Dice verified: 4 rolls";
    gs->userinfo.Current_Table_ID = "";
    Start(entry);
    UntilResult();
    ASSERT_EQ(host->delivered(), host->total());
    ASSERT_TRUE(Shown(gm()->ResultScreen));
    EXPECT_EQ((std::vector<std::vector<int>>{Steps(0), Steps(2)}), board_);
    EXPECT_EQ(RankTexts(), ranks_);
    ASSERT_TRUE(DiceProofCard::Inst);
    EXPECT_TRUE(Shown(DiceProofCard::Inst->DiceProofMark));
    EXPECT_EQ(DiceProofCard::Inst->DiceProofMarkText->text, "Dice verified: 4 rolls");
    EXPECT_FALSE(Shown(PlayAgainCard::Inst->PlayAgain->node())) << "nobody to play again with";

    // The card's LOBBY leaves; the state of the account is as before, and the replay was not
    // kept as a game of its own.
    world().FindNode("ReplayLeave")->GetComponent<engine::Button>()->Click();
    // Leaving takes effect over the next frames, not within the click, so up to ten are allowed
    // for it.
    for (int i = 0; i < 10 && host->active(); ++i) Step();
    EXPECT_FALSE(host->active());
    EXPECT_EQ(world().screenName(), "Dashboard");
    EXPECT_FALSE(gs->replaying);
    EXPECT_EQ(gs->userinfo.Current_Table_ID, "");
    EXPECT_EQ(gs->userinfo.Chips, 900);
    EXPECT_EQ(gs->history->Newest().size(), 1u);
    EXPECT_TRUE(gs->tableTape.empty());
}

TEST_F(Replay, NothingLeavesAndTapsOnTheOwnDieStopAtTheVeil) {
    PlayGame();
    // PlayGame may have sent requests of its own, so the replay is judged by whether this count
    // grows.
    const size_t sentBefore = Sent().size();
    Start(Kept());
    // Until the own seat's first roll can be tapped.
    bool ownTurn = false;
    for (int f = 0; f < 60 * 20 && !ownTurn; ++f) {
        Step();
        // The tests for null come first, since the table and its dice appear some frames into the
        // replay; LastEvent comes last, when a turn has begun and messages have surely been handed
        // on. "UTS" as the last message means that the roll is still to come.
        ownTurn = gm() && mc() && mc()->ActivePlayer == 0 && Panel(0)->Dice &&
                  Panel(0)->Dice->interactable && LastEvent() == "UTS";
    }
    ASSERT_TRUE(ownTurn);
    // Paused so that the replay cannot roll the die while it is being tapped.
    host->TogglePause();
    const engine::DrawList list = engine::BuildDrawList(world());
    const engine::HitTarget* die = nullptr;
    for (const engine::HitTarget& t : list.targets)
        if (t.node == Panel(0)->Dice->node()) die = &t;
    ASSERT_TRUE(die);
    // The target's position is that of its pivot, given as a fraction of its size. This moves it
    // to the middle: with a pivot of 0 it adds half the width, with 0.5 it adds nothing.
    const float x = die->at.x + die->at.w * (0.5f - die->at.px);
    const float y = die->at.y + die->at.h * (0.5f - die->at.py);
    // The die was found interactable above, so a tap that nothing takes shows that the replay
    // holds it back, not the die's own state.
    EXPECT_FALSE(engine::TapAt(world(), list, x, y));
    // The table's own requests too: what the screen sends goes nowhere.
    link::SendData(sem->Send_RC("normal"));
    host->TogglePause();
    UntilResult();
    EXPECT_EQ(Sent().size(), sentBefore);
    EXPECT_TRUE(Logged("Request \"RC\" not sent: a replay sends nothing"));
}

TEST_F(Replay, PauseHoldsStepGoesToTheNextTurnAndSpeedShortensTheGame) {
    PlayGame();
    const HistoryEntry entry = Kept();
    Start(entry);
    // The whole game at normal speed, in frames, as the measure for the faster run below.
    const int atOne = UntilResult();
    host->Leave();
    Step(3);
    ASSERT_FALSE(host->active());

    Start(entry);
    // LastEvent needs a message to look at, so delivered() is tested before it.
    for (int f = 0; f < 60 * 20 && !(host->delivered() && LastEvent() == "UTS"); ++f) Step();
    ASSERT_EQ(LastEvent(), "UTS");
    host->TogglePause();
    const size_t held = host->delivered();
    // Ten seconds is far longer than the gap between two messages of a turn, so an unpaused replay
    // would have moved on by now.
    StepSeconds(10);
    EXPECT_EQ(host->delivered(), held);
    EXPECT_EQ(world().FindNode("ReplayProgress")->GetComponent<engine::Text>()->text, "Paused");

    // A step plays the roll and the move, and stops at the next turn's start.
    world().FindNode("ReplayStep")->GetComponent<engine::Button>()->Click();
    StepSeconds(10);
    // The step plays one turn on and the replay is still paused after it, now with seat 2 to move.
    EXPECT_TRUE(host->paused());
    EXPECT_EQ(LastEvent(), "UTS");
    EXPECT_EQ(host->delivered(), held + 3);  // "RC", "MUK", "UTS"
    EXPECT_EQ(mc()->ActivePlayer, 2);

    engine::Button* speed = world().FindNode("ReplaySpeed")->GetComponent<engine::Button>();
    // The speeds go round from 1 to 2 to 4 and back to 1. Five clicks cover the full round and end
    // on 4, at which the rest of the game is then played.
    for (int want : {2, 4, 1, 2, 4}) {
        speed->Click();
        EXPECT_EQ(host->speed(), want);
        EXPECT_EQ(world().clock().timeScale, want);
    }
    host->TogglePause();
    const int rest = UntilResult();
    EXPECT_TRUE(Shown(gm()->ResultScreen));
    EXPECT_EQ((std::vector<std::vector<int>>{Steps(0), Steps(2)}), board_);
    // `rest` leaves out the opening and the first turn, which `atOne` includes, so the two are not
    // a pure measure of the speed; half is a loose bound for a run at four times the pace.
    EXPECT_LT(rest, atOne / 2) << "at x4 the rest of the game is quicker";
    host->Leave();
    Step(3);
    // The speed is set on the world's clock, which outlives the replay, so leaving has to put it
    // back to 1.
    EXPECT_EQ(world().clock().timeScale, 1);
}

TEST_F(Replay, AGameKeptWithoutItsMovesIsNotReplayed) {
    // An entry with a kind but no messages has nothing to play. Start must turn it down with a
    // reason and leave the replaying flag unset, since that flag would otherwise hold for the
    // games that follow.
    HistoryEntry old;
    old.kind = "online";
    std::string error;
    EXPECT_FALSE(CreateReplayHost(world())->Start(old, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(gs->replaying);
}

}  // namespace
}  // namespace client::test
