// The local table host playing whole games through the real dispatcher and table screens.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "client/core/game_history.h"
#include "client/core/gs.h"
#include "client/lobby/lobby_screens.h"
#include "client/lobby/profile_progress.h"
#include "client/local/local_game_store.h"
#include "client/local/local_table_host.h"
#include "client/local/offline_results.h"
#include "client/net/local_route.h"
#include "client/table/replay_host.h"
#include "tests/client/table/table_events_fixture.h"

namespace client::test {
namespace {

using local::LocalGameSetup;
using local::LocalMode;
using local::LocalSeat;
using local::LocalTableHost;
using rules::Strength;

class LocalHostTest : public TableEventsTest {
  protected:
    void SetUp() override {
        TableEventsTest::SetUp();
        host = local::CreateLocalTableHost(world());
    }

    static LocalGameSetup Computers(Strength s, int winScore) {
        LocalGameSetup setup;
        setup.maxSeat = 4;
        setup.winScore = winScore;
        for (int si = 0; si < 4; ++si)
            setup.seats.push_back({si, "CPU" + std::to_string(si), false, s});
        return setup;
    }

    // The client's board: the path positions of every seat's tokens. A token the rules have sent
    // back to its start may still stand on the cell of its capture (it walks back after the
    // capturing move): it counts as at its start.
    std::map<int, rules::Tokens> ClientBoard() const {
        std::map<int, rules::Tokens> out;
        for (const rules::Seat* s : host->match()->activeSeats()) {
            rules::Tokens tokens = s->tokens;
            for (int n = 1; n <= 4; ++n) {
                LudoPlayer* t = Token(s->si, n);
                if (!t) return {};
                if (tokens[n - 1] != rules::kStartPos) tokens[n - 1] = t->MovementStep;
            }
            out[s->si] = tokens;
        }
        return out;
    }
    std::map<int, rules::Tokens> RulesBoard() const {
        std::map<int, rules::Tokens> out;
        for (const rules::Seat* s : host->match()->activeSeats()) out[s->si] = s->tokens;
        return out;
    }

    // Steps until the game ends. Whenever the client has finished animating a move, its board
    // must be the rules' board (the next move cannot have started: the computers pause first).
    // Returns the moves compared.
    int PlayToEnd(int frameLimit) {
        int compared = 0;
        bool animating = false;
        for (int f = 0; f < frameLimit && host->running(); ++f) {
            Step();
            if (gs->isMUKAnimation) {
                animating = true;
            } else if (animating) {
                animating = false;
                EXPECT_EQ(ClientBoard(), RulesBoard()) << "after turn " << host->turnNumber();
                ++compared;
            }
        }
        return compared;
    }

    // Steps until seat `si` may roll at this device (at most `seconds`).
    bool UntilDieOf(int si, double seconds = 20) {
        for (int f = 0; f < seconds * 60; ++f) {
            Step();
            Players* p = gm() ? Panel(si) : nullptr;
            if (p && p->Dice && p->Dice->interactable && mc()->ActivePlayer == si &&
                gs->runningSecond > 0.02f)
                return true;
        }
        return false;
    }
    void TapDie(int si) { Panel(si)->Dice->onClick(Panel(si)->Dice->node()->name()); }

    static LocalGameSetup TwoPeople() {
        LocalGameSetup setup;
        setup.mode = LocalMode::PassAndPlay;
        setup.maxSeat = 2;
        setup.seats = {{0, "Ann", true, Strength::Normal}, {2, "Bob", true, Strength::Normal}};
        return setup;
    }

    LocalTableHost* host = nullptr;
};

// A move's next turn comes once the move has been shown: its hops, the walk back of a token it
// captured, the burst of a token home. A turn start that overtook them would make tokens jump.
TEST_F(LocalHostTest, TheNextTurnStartsOnlyOnceTheMoveHasBeenShown) {
    std::string error;
    ASSERT_TRUE(host->Start(Computers(Strength::Hard, 80), error)) << error;
    host->SeedDice(7);
    auto animating = [this] {
        if (gs->isMUKAnimation) return true;
        if (GameManager* g = gm())
            for (LudoPlayer* t : g->ALLKUKARIS)
                if (t->IsWalkingBack()) return true;
        return false;
    };
    uint64_t turns = host->turnNumber();
    int moves = 0, overtaken = 0;
    bool wasAnimating = false;
    for (int f = 0; f < 60 * 120 && host->running(); ++f) {
        Step();
        if (host->turnNumber() != turns) {
            turns = host->turnNumber();
            if (wasAnimating) ++overtaken;
        }
        const bool now = animating();
        if (now && !wasAnimating) ++moves;
        wasAnimating = now;
    }
    EXPECT_GT(moves, 20);
    EXPECT_EQ(overtaken, 0) << "turn starts that came while a move or walk back still ran";
}

// During a local game only the table's requests stay on the device: a sign-in (the server back)
// and a coin credit go to the server.
TEST_F(LocalHostTest, OnlyTheTablesRequestsGoToTheLocalHost) {
    std::string error;
    ASSERT_TRUE(host->Start(TwoPeople(), error)) << error;
    ClearSent();
    connection->SendData(sem->Send_RC("normal"));
    connection->SendData(sem->SignUp("", "", "", "", "", "", "guest", false));
    connection->SendData(sem->SEND_COINSUPDATE("iap"));
    EXPECT_TRUE(Logged("<color=blue>Local : </color>{\"en\":\"RC\""));
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"SP", "COINSUPDATE"}));
}

TEST_F(LocalHostTest, FourComputersPlayAWholeGameAtEachStrength) {
    const std::filesystem::path kept = std::filesystem::temp_directory_path() /
                                       ("ludo-local-history-" + std::to_string(::getpid()));
    std::filesystem::remove_all(kept);
    GS::Inst->history = std::make_shared<GameHistory>(kept.string());
    size_t games = 0;
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        SCOPED_TRACE(std::string(rules::StrengthName(s)));
        std::string error;
        ASSERT_TRUE(host->Start(Computers(s, 60), error)) << error;
        host->SeedDice(static_cast<unsigned>(s) + 1);
        EXPECT_TRUE(LocalRouteActive());
        const int moves = PlayToEnd(200000);
        ASSERT_FALSE(host->running()) << "no result after " << moves << " moves";
        EXPECT_GT(moves, 10);
        // The result reached the table screen: the own rank and the rows of the ranking.
        StepSeconds(3);
        ASSERT_NE(gm(), nullptr);
        EXPECT_TRUE(receiver->isWD);
        EXPECT_TRUE(Shown(gm()->ResultScreen));
        const auto& ranking = host->match()->ranking();
        ASSERT_EQ(ranking.size(), 4u);
        const rules::Seat& winner = *host->match()->seat(ranking.front());
        EXPECT_GE(host->match()->scoreOf(winner), 60);
        // The game is in the device's history, newest first, with its ranking.
        const std::vector<HistoryEntry> history = GS::Inst->history->Newest();
        ASSERT_EQ(history.size(), ++games);
        EXPECT_EQ(history[0].kind, "local");
        ASSERT_EQ(history[0].seats.size(), 4u);
        EXPECT_EQ(history[0].seats[0].si, ranking.front());
        EXPECT_EQ(history[0].seats[0].name, "CPU" + std::to_string(ranking.front()));
        EXPECT_EQ(history[0].seats[3].place, 4);
        // Leaving the result gives the requests back to the socket.
        world().LoadScreenNow("Dashboard");
        Step(2);
        EXPECT_FALSE(host->active());
        EXPECT_FALSE(LocalRouteActive());
        EXPECT_FALSE(local::HasStoredGame());
        receiver->isWD = false;
    }
    GS::Inst->history.reset();
    std::filesystem::remove_all(kept);
}

TEST_F(LocalHostTest, PassAndPlayHandsTheDieToTheSeatWhoseTurnItIsWithoutATimer) {
    std::string error;
    ASSERT_TRUE(host->Start(TwoPeople(), error)) << error;
    host->QueueDice({3, 4, 2});
    ASSERT_TRUE(UntilDieOf(0));
    EXPECT_EQ(Panel(0)->playerName->text, "Ann");
    EXPECT_EQ(Panel(2)->playerName->text, "Bob");
    EXPECT_FALSE(Panel(2)->Dice->interactable);
    TapDie(0);  // every token on its start: the move is forced and made at once
    ASSERT_TRUE(UntilDieOf(2));
    EXPECT_FALSE(Panel(0)->Dice->interactable);
    EXPECT_EQ(host->match()->seat(0)->tokens, (rules::Tokens{4, 1, 1, 1}));
    TapDie(2);
    ASSERT_TRUE(UntilDieOf(0));
    EXPECT_EQ(host->match()->seat(2)->tokens, (rules::Tokens{5, 1, 1, 1}));
    // Two tokens apart: the player picks one.
    TapDie(0);
    for (int f = 0; f < 120 && mc()->gamePlaystep != GamePlay::PlayerMovement; ++f) Step();
    StepSeconds(0.5);
    Token(0, 1)->ClickOnPlayer("");
    for (int f = 0; f < 600 && host->match()->turn()->seat != 2; ++f) Step();
    EXPECT_EQ(host->match()->seat(0)->tokens, (rules::Tokens{6, 1, 1, 1}));
    // Nobody's turn runs out while the timer is off.
    ASSERT_TRUE(UntilDieOf(2));
    StepSeconds(90);
    EXPECT_EQ(host->match()->turn()->seat, 2);
    EXPECT_EQ(host->match()->seat(2)->timeOutCount, 0);
    EXPECT_TRUE(Panel(2)->Dice->interactable);
}

// A person at a local table holds the dice powers a new account holds, and the power buttons
// show them from the first turn; a use rolls its kind of face and counts down; each person at a
// shared table has counts of their own.
TEST_F(LocalHostTest, PeopleHoldDicePowersThatRollTheirKindAndCountDown) {
    std::string error;
    ASSERT_TRUE(host->Start(TwoPeople(), error)) << error;
    host->SeedDice(3);
    ASSERT_TRUE(UntilDieOf(0));
    EXPECT_EQ(gm()->evenTxt->text, "2x");
    EXPECT_EQ(gm()->lowTxt->text, "2x");
    Panel(0)->dice()->RollDice("evenRoll");
    for (int f = 0; f < 120 && host->match()->turn()->stage == rules::Stage::Roll; ++f) Step();
    EXPECT_EQ(gm()->evenTxt->text, "1x");
    EXPECT_EQ(gm()->oddTxt->text, "2x");
    EXPECT_EQ(host->match()->turn()->dice % 2, 0) << "an even face";
    // Ann's move (made at once, or picked here), then Bob's turn shows Bob's own counts.
    for (int f = 0; f < 1200 && host->match()->turn()->seat == 0; ++f) {
        Step();
        if (mc()->gamePlaystep == GamePlay::PlayerMovement && gs->runningSecond > 0.02f)
            for (LudoPlayer* t : gm()->ALLKUKARIS)
                if (t->movement_able) {
                    t->ClickOnPlayer("");
                    break;
                }
        if (UntilDieOf(0, 0.02)) TapDie(0);  // an extra turn
    }
    ASSERT_TRUE(UntilDieOf(2, 30));
    EXPECT_EQ(gm()->evenTxt->text, "2x");
}

TEST_F(LocalHostTest, TheGamePausesInTheBackgroundAndComesBackFromTheSnapshot) {
    LocalGameSetup setup;
    setup.seats = {{0, "Me", true, Strength::Normal}, {2, "CPU", false, Strength::Hard}};
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    host->QueueDice({2, 5});
    ASSERT_TRUE(UntilDieOf(0));
    TapDie(0);
    // The computer's turn starts; the app goes to the background before it rolls.
    for (int f = 0; f < 600 && host->match()->turn()->seat != 2; ++f) Step();
    ASSERT_EQ(host->match()->turn()->stage, rules::Stage::Roll);
    ClearSent();
    world().SetPaused(true);
    StepSeconds(30);
    EXPECT_TRUE(host->paused());
    EXPECT_EQ(host->match()->turn()->stage, rules::Stage::Roll) << "nothing happens meanwhile";
    world().SetPaused(false);
    Step();
    EXPECT_TRUE(Logged("local table: RJT_GTI"));
    for (int f = 0; f < 600 && gs->isAppPause; ++f) Step();
    EXPECT_FALSE(gs->isAppPause);
    // The computer plays on and the turn comes back to the player.
    ASSERT_TRUE(UntilDieOf(0));
    EXPECT_EQ(host->match()->seat(2)->tokens, (rules::Tokens{6, 1, 1, 1}));
    EXPECT_EQ(Steps(2), (std::vector<int>{6, 1, 1, 1}));
}

TEST_F(LocalHostTest, TheStoredGameResumesAtItsTurnAfterARestart) {
    LocalGameSetup setup = TwoPeople();
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    host->QueueDice({5, 6, 3});
    ASSERT_TRUE(UntilDieOf(0));
    TapDie(0);
    ASSERT_TRUE(UntilDieOf(2));
    TapDie(2);  // a six: the same seat again
    for (int f = 0; f < 600 && host->turnNumber() < 3; ++f) Step();
    ASSERT_TRUE(local::HasStoredGame());
    // The app is killed here: a new run finds the stored game.
    auto stored = local::LoadStoredGame();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->turnSeat, 2);
    EXPECT_EQ(stored->sixes, 1);
    world().LoadScreenNow("Dashboard");
    Step(2);
    host->node()->Destroy();
    Step(2);
    ASSERT_FALSE(LocalRouteActive());
    host = local::CreateLocalTableHost(world());
    ASSERT_TRUE(host->Resume(error)) << error;
    ASSERT_TRUE(UntilDieOf(2));
    EXPECT_EQ(Steps(0), (std::vector<int>{6, 1, 1, 1}));
    EXPECT_EQ(Steps(2), (std::vector<int>{7, 1, 1, 1}));
    EXPECT_EQ(Panel(2)->playerName->text, "Bob");
    host->QueueDice({6});
    TapDie(2);  // the stored count of sixes holds: a second six, still the same seat
    for (int f = 0; f < 600 && host->turnNumber() < 2; ++f) Step();
    EXPECT_EQ(host->match()->turn()->seat, 2);
    EXPECT_EQ(host->match()->turn()->sixes, 2);
}

TEST_F(LocalHostTest, LeavingEndsTheGameAndRecordsIt) {
    LocalGameSetup setup;
    setup.seats = {{0, "Me", true, Strength::Normal}, {2, "CPU", false, Strength::Easy}};
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    ASSERT_TRUE(UntilDieOf(0));
    gm()->onClickButtons("exitYes");
    Step();
    EXPECT_FALSE(LocalRouteActive());
    EXPECT_FALSE(local::HasStoredGame());
    EXPECT_EQ(local::VsComputerRecord(Strength::Easy).played, 1);
    EXPECT_EQ(local::VsComputerRecord(Strength::Easy).won, 0);
    // A bad set-up is refused before anything starts.
    setup.seats = {{0, "Me", true, Strength::Normal}, {1, "CPU", false, Strength::Easy}};
    EXPECT_FALSE(host->Start(setup, error));
    EXPECT_EQ(error, "seat 1 is not on this table");
    EXPECT_FALSE(host->active());
}

TEST_F(LocalHostTest, WithTheTimerOnAPersonsTurnRunsOutAsOnline) {
    LocalGameSetup setup;
    setup.personTimer = true;
    setup.seats = {{0, "Me", true, Strength::Normal}, {2, "CPU", false, Strength::Normal}};
    host->timings.turn = 5;
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    ASSERT_TRUE(UntilDieOf(0));
    EXPECT_EQ(gs->TturnSeconds, 4);  // the ring runs the turn's 5 s (the client counts from 4)
    StepSeconds(5.5);
    EXPECT_EQ(host->match()->seat(0)->timeOutCount, 1);
    EXPECT_EQ(Panel(0)->turnCount, 1);
    EXPECT_EQ(host->match()->turn()->seat, 2);
}

TEST_F(LocalHostTest, APassAndPlayResultSpeaksForTheBestPlacedPerson) {
    LocalGameSetup setup = TwoPeople();
    setup.winScore = 5;
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    host->QueueDice({1, 6});  // Ann 1 point; Bob 6 points, past the 5 that win
    ASSERT_TRUE(UntilDieOf(0));
    TapDie(0);
    ASSERT_TRUE(UntilDieOf(2));
    TapDie(2);
    for (int f = 0; f < 600 && host->running(); ++f) Step();
    ASSERT_FALSE(host->running());
    EXPECT_EQ(host->match()->ranking().front(), 2);
    StepSeconds(3);
    ASSERT_TRUE(Shown(gm()->ResultScreen));
    EXPECT_EQ(gm()->ResultScore->text, "6") << "Bob's score, not Ann's";
}

// A quick game on this device: the table says so, plays to 100 and times turns at 20 s.
TEST_F(LocalHostTest, AQuickGameEndsAt100WithTwentySecondTurns) {
    LocalGameSetup setup = Computers(Strength::Normal, 200);
    setup.quick = true;
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    host->SeedDice(11);
    StepSeconds(3);
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(gm()->TargetPointText->text, "100");
    EXPECT_EQ(host->match()->settings().winScore, 100);
    EXPECT_EQ(gs->TturnSeconds, 19);  // a computer's 20 s turn (the client counts from 19)
    PlayToEnd(200000);
    ASSERT_FALSE(host->running());
    const auto& ranking = host->match()->ranking();
    const int best = host->match()->scoreOf(*host->match()->seat(ranking.front()));
    EXPECT_GE(best, 100);
    EXPECT_LT(best, 200);
}

// The result card's "PlayAgain" at a game on this device: the same set-up from the start.
TEST_F(LocalHostTest, PlayAgainStartsTheSameGameAgain) {
    LocalGameSetup setup = TwoPeople();
    setup.winScore = 5;
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    host->QueueDice({1, 6});
    ASSERT_TRUE(UntilDieOf(0));
    TapDie(0);
    ASSERT_TRUE(UntilDieOf(2));
    TapDie(2);
    for (int f = 0; f < 600 && host->running(); ++f) Step();
    ASSERT_FALSE(host->running());
    StepSeconds(3);
    ASSERT_TRUE(Shown(gm()->ResultScreen));
    engine::Button* again = gm()->ResultScreen->Find("PlayAgain")->GetComponent<engine::Button>();
    ASSERT_TRUE(again->Click());
    ASSERT_TRUE(UntilDieOf(0));
    EXPECT_TRUE(host->running());
    EXPECT_FALSE(Shown(gm()->ResultScreen));
    EXPECT_EQ(host->setup().seats.size(), 2u);
    EXPECT_EQ(host->setup().winScore, 5);
    EXPECT_EQ(host->setup().mode, LocalMode::PassAndPlay);
    for (int si : {0, 2}) EXPECT_EQ(host->match()->scoreOf(*host->match()->seat(si)), 0);
}

// Quick chat at a game on this device: the own phrase shows beside the own panel for a while,
// the button rests between two messages, and a computer answers the end from the presets.
TEST_F(LocalHostTest, ChatBubblesShowAndAComputerAnswersTheEnd) {
    LocalGameSetup setup;
    setup.seats = {{0, "Me", true, Strength::Normal}, {2, "CPU", false, Strength::Normal}};
    setup.winScore = 5;
    host->botChatChance = 1;
    std::string error;
    ASSERT_TRUE(host->Start(setup, error)) << error;
    host->QueueDice({1, 6});  // I make 1 point, the computer 6: it wins
    ASSERT_TRUE(UntilDieOf(0));
    engine::Node* ui = gm()->ResultScreen->parent();
    auto button = [&](const std::string& n) { return ui->Find(n)->GetComponent<engine::Button>(); };
    ASSERT_TRUE(button("ChatButton")->Click());
    ASSERT_TRUE(Shown(ui->Find("ChatPanel")));
    ASSERT_TRUE(button("ChatPhrase1")->Click());
    EXPECT_FALSE(Shown(ui->Find("ChatPanel")));
    Step(2);
    engine::Node* mine = Panel(0)->node()->Find("ChatBubble");
    ASSERT_TRUE(Shown(mine));
    EXPECT_EQ(mine->Find("ChatText")->GetComponent<engine::Text>()->text, "Well played!");
    EXPECT_FALSE(button("ChatButton")->Click()) << "resting between two messages";
    StepSeconds(2.7);
    EXPECT_FALSE(Shown(mine));
    EXPECT_TRUE(button("ChatButton")->interactable);

    TapDie(0);
    for (int f = 0; f < 60 * 30 && host->running(); ++f) Step();
    ASSERT_FALSE(host->running());
    Step(2);
    engine::Node* theirs = Panel(2)->node()->Find("ChatBubble");
    ASSERT_TRUE(Shown(theirs));
    const std::string said = theirs->Find("ChatText")->GetComponent<engine::Text>()->text;
    EXPECT_TRUE(said == "Good game!" || said == "Thanks!") << said;
}

// Every text of the result card (names, places, scores), in tree order, up to its buttons.
std::vector<std::string> ResultTexts(const engine::Node* card) {
    std::vector<std::string> out;
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
        if (auto* t = n->GetComponent<engine::Text>()) out.push_back(t->text);
        for (size_t i = 0; i < n->ChildCount(); ++i) walk(n->Child(i));
    };
    walk(card);
    out.resize(std::find(out.begin(), out.end(), "LOBBY") - out.begin());
    return out;
}

// A game played on this device is kept with its messages and replayed as an online one: from the
// history's Replay, with the real table screen, to the same board and result card.
TEST_F(LocalHostTest, AGamePlayedHereIsReplayedFromTheHistoryToItsResultCard) {
    const std::filesystem::path kept = std::filesystem::temp_directory_path() /
                                       ("ludo-local-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(kept);
    gs->history = std::make_shared<GameHistory>(kept.string());
    RegisterLobbyScreens(world());
    LocalGameSetup passAndPlay = TwoPeople();
    passAndPlay.winScore = 5;
    struct Case {
        const char* what;
        LocalGameSetup setup;
    };
    for (const Case& c : {Case{"against the computer", Computers(Strength::Normal, 200)},
                          Case{"pass and play", passAndPlay}}) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(host->Start(c.setup, error)) << error;
        const bool people = c.setup.mode == LocalMode::PassAndPlay;
        if (people) {
            host->QueueDice({1, 6});  // Ann 1 point, Bob 6: Bob wins
            ASSERT_TRUE(UntilDieOf(0));
            TapDie(0);
            ASSERT_TRUE(UntilDieOf(2));
            TapDie(2);
            for (int f = 0; f < 600 && host->running(); ++f) Step();
        } else {
            host->SeedDice(5);
            PlayToEnd(200000);
        }
        ASSERT_FALSE(host->running());
        StepSeconds(3);
        ASSERT_TRUE(Shown(gm()->ResultScreen));
        const std::map<int, rules::Tokens> board = ClientBoard();
        const std::vector<std::string> card = ResultTexts(gm()->ResultScreen);
        ASSERT_FALSE(card.empty());
        world().LoadScreenNow("Dashboard");
        Step(3);
        ASSERT_FALSE(host->active());

        // The history's newest game has its Replay, which plays it on the table screen.
        const std::vector<HistoryEntry> games = gs->history->Newest();
        ASSERT_FALSE(games.empty());
        ASSERT_EQ(games[0].kind, "local");
        ASSERT_TRUE(games[0].Replayable());
        EXPECT_EQ(games[0].messages.front().envelope["en"], "GTI");
        EXPECT_EQ(games[0].messages.back().envelope["en"], "WD");
        ASSERT_NE(ProfileProgress::Inst, nullptr);
        ProfileProgress::Inst->OnClickButton("OpenHistory");
        Step(2);
        engine::Node* replay = world().FindNode("HistoryEntry0")->Find("Replay");
        ASSERT_NE(replay, nullptr);
        EXPECT_TRUE(Shown(replay));
        ASSERT_TRUE(replay->GetComponent<engine::Button>()->Click());
        ReplayHost* replaying = ReplayHost::Inst;
        ASSERT_TRUE(replaying && replaying->active());
        EXPECT_TRUE(gs->replaying);
        for (int f = 0; f < 60 * 600; ++f) {
            Step();
            if (replaying->delivered() == replaying->total() && gm() && Shown(gm()->ResultScreen))
                break;
        }
        ASSERT_EQ(replaying->delivered(), replaying->total());
        StepSeconds(3);
        ASSERT_TRUE(Shown(gm()->ResultScreen));
        EXPECT_EQ(ClientBoard(), board);
        EXPECT_EQ(ResultTexts(gm()->ResultScreen), card);
        if (people) {
            EXPECT_EQ(gm()->ResultScore->text, "6") << "Bob's score, as in the game";
        }

        // Leaving the replay: the device is as before, and the replay is no game of its own.
        world().FindNode("ReplayLeave")->GetComponent<engine::Button>()->Click();
        for (int i = 0; i < 10 && replaying->active(); ++i) Step();
        EXPECT_FALSE(replaying->active());
        EXPECT_FALSE(gs->replaying);
        EXPECT_FALSE(gs->localTable);
        EXPECT_EQ(gs->history->Newest().size(), games.size());
    }
    gs->history.reset();
    std::filesystem::remove_all(kept);
}

}  // namespace
}  // namespace client::test
