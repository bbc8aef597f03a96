// The result card's play again and the table's chat, from the server's messages: what the card
// shows while a private table's group waits, when it ends, and who may be asked at all.
#include "tests/client/table/table_events_fixture.h"

#include <SDL.h>

#include <optional>

#include "client/table/play_again_card.h"
#include "client/table/table_chat.h"
#include "engine/input.h"
#include "engine/renderer.h"

namespace client::test {
namespace {

// Tests here call Finished first: it seats two players, sends the result and waits for the card.
// Until then `card` is null. The game type passed in decides whether the card waits for a group or
// asks for a new table at once.
class PlayAgainEventsTest : public TableEventsTest {
  protected:
    // A private table whose result has come.
    void Finished(GS::GameType type) {
        SeatOnline({0, 2});
        gs->gameType = type;
        Event("WD", Json{{"tbid", "tb-1"},
                         {"players",
                          {{{"si", 0}, {"ui", {{"_id", "me"}, {"un", "Me"}}}, {"score", "200"}},
                           {{"si", 2}, {"ui", {{"_id", "u2"}, {"un", "Mia"}}}, {"score", "90"}}}}});
        // The result screen comes up some time after the "WD" event, so the card is looked up
        // after this wait.
        StepSeconds(3);
        ASSERT_TRUE(Shown(gm()->ResultScreen));
        card = PlayAgainCard::Inst;
        ASSERT_NE(card, nullptr);
        // Forgets what went out while the table was set up, so that later checks see just what the
        // card's buttons send.
        ClearSent();
    }
    std::string WaitText() const { return card->PlayAgainText->text; }

    PlayAgainCard* card = nullptr;
};

TEST_F(PlayAgainEventsTest, APrivateTablesCardShowsWhoWaitsAndWhyTheWaitEnded) {
    Finished(GS::GameType::PLAYWITHFRIENDS);
    ASSERT_TRUE(card->PlayAgain->Click());
    EXPECT_TRUE(Logged(R"({"en":"PLAYAGAIN","data":{"tbid":"tb-1","diceProtocol":2}})"));
    EXPECT_TRUE(Shown(card->PlayAgainWait));
    EXPECT_FALSE(Shown(card->PlayAgain->node())) << "asked once: the card shows the wait";

    // The states are turned into words on the card: "ready" stays as it is, while "asked" is shown
    // as "deciding...".
    const Json members = {{{"si", 0}, {"un", "Me"}, {"state", "ready"}},
                          {{"si", 2}, {"un", "Mia"}, {"state", "asked"}}};
    Event("PLAYAGAIN",
          Json{{"tbid", "tb-1"}, {"status", "waiting"}, {"players", members}, {"Timer", 28}});
    Step();
    EXPECT_EQ(WaitText(), "Me: ready\nMia: deciding...\n");
    EXPECT_EQ(card->PlayAgainTimer->text, "28 s");
    // The card counts down by itself between messages. Of the 28 s given, a little over 2 have
    // passed, and the remaining 25.9 or so are shown as 26.
    StepSeconds(2.05);
    EXPECT_EQ(card->PlayAgainTimer->text, "26 s");
    // Another table's news is not this card's.
    Event("PLAYAGAIN",
          Json{{"tbid", "tb-0"}, {"status", "ended"}, {"reason", "gone"}, {"msg", "old"}});
    Step();
    EXPECT_EQ(WaitText(), "Me: ready\nMia: deciding...\n");

    // An ended wait replaces the list of members with the server's message, empties the countdown
    // and does not give the button back.
    Event("PLAYAGAIN", Json{{"tbid", "tb-1"},
                            {"status", "ended"},
                            {"reason", "declined"},
                            {"msg", "Mia does not want to play again."},
                            {"si", 2}});
    Step();
    EXPECT_EQ(WaitText(), "Mia does not want to play again.");
    EXPECT_EQ(card->PlayAgainTimer->text, "");
    EXPECT_FALSE(Shown(card->PlayAgain->node()));
    // The lobby after an ended wait declines nothing more.
    ClearSent();
    card->Decline();
    EXPECT_FALSE(Logged("PLAYAGAIN"));
}

TEST_F(PlayAgainEventsTest, AShortFeeGivesTheButtonBackAndTheLobbyDeclines) {
    Finished(GS::GameType::PLAYWITHFRIENDS);
    ASSERT_TRUE(card->PlayAgain->Click());
    // Unlike "ended", a "refused" answer keeps the wait open: the message stands above the
    // members' states, and the button returns for another try.
    Event("PLAYAGAIN", Json{{"tbid", "tb-1"},
                            {"status", "refused"},
                            {"reason", "coins"},
                            {"msg", "You do not have enough coins to play again."},
                            {"players", {{{"si", 0}, {"un", "Me"}, {"state", "coins"}}}},
                            {"Timer", 20}});
    Step();
    EXPECT_EQ(WaitText(), "You do not have enough coins to play again.\nMe: needs coins\n");
    EXPECT_TRUE(Shown(card->PlayAgain->node())) << "a tap after buying coins counts";
    ClearSent();
    // Going to the lobby while the group still waits has to tell the server so, which is why the
    // request carries "yes": false.
    gm()->onClickButtons("exittimrOutUser");
    EXPECT_TRUE(
        Logged(R"({"en":"PLAYAGAIN","data":{"tbid":"tb-1","yes":false,"diceProtocol":2}})"));
}

TEST_F(PlayAgainEventsTest, APublicTableAsksAtOnceAndItsLobbyDeclinesNothing) {
    // With no group to wait for, the same tap sends the same request but shows the loading text in
    // place of the wait. Leaving for the lobby afterwards has nothing to decline.
    Finished(GS::GameType::ONLINE);
    ASSERT_TRUE(card->PlayAgain->Click());
    EXPECT_TRUE(Logged(R"({"en":"PLAYAGAIN","data":{"tbid":"tb-1","diceProtocol":2}})"));
    EXPECT_FALSE(Shown(card->PlayAgainWait));
    EXPECT_TRUE(table_services::Traced("LOADING Finding a new table..."));
    ClearSent();
    gm()->onClickButtons("exittimrOutUser");
    EXPECT_FALSE(Logged("PLAYAGAIN"));
}

// A relayed message shows beside its sender's panel; a muted seat's do not, and a message that
// does not decode shows nothing.
TEST_F(PlayAgainEventsTest, ChatBubblesFollowTheSenderAndMutedSeatsStayQuiet) {
    SeatOnline({0, 2});
    engine::Node* theirs = Panel(2)->node()->Find("ChatBubble");
    engine::Node* mine = Panel(0)->node()->Find("ChatBubble");
    // Seat 2 sends a reaction, which shows as a face picked by its id. The bubble must be on the
    // sender's panel and not on the user's own, and it is gone again after 2.6 s.
    Event("CHAT", Json{{"si", 2}, {"type", "reaction"}, {"id", 3}});
    Step();
    EXPECT_TRUE(Shown(theirs));
    EXPECT_FALSE(Shown(mine));
    EXPECT_EQ(theirs->Find("ChatFace")->GetComponent<engine::Image>()->sprite, "table_face_crying");
    StepSeconds(2.6);
    EXPECT_FALSE(Shown(theirs));

    engine::Button* mute =
        TableChat::Inst->ChatPanel->Find("MuteSeat2")->GetComponent<engine::Button>();
    TableChat::Inst->OnClickButton("ChatButton");
    EXPECT_FALSE(Shown(TableChat::Inst->ChatPanel->Find("MuteSeat0"))) << "not the own seat";
    ASSERT_TRUE(mute->Click());
    EXPECT_TRUE(TableChat::Inst->Muted(2));
    // The two messages fail to show for different reasons. Seat 2 is muted, though its phrase is
    // valid; seat 0 is not muted, but its id 99 is out of range, so the decoder turns it down and
    // logs the line checked below.
    Event("CHAT", Json{{"si", 2}, {"type", "phrase"}, {"id", 0}});
    Event("CHAT", Json{{"si", 0}, {"type", "phrase"}, {"id", 99}});
    Step();
    EXPECT_FALSE(Shown(theirs));
    EXPECT_FALSE(Shown(mine));
    EXPECT_TRUE(Logged("CHAT : \"id\" 99 is outside 0..9"));
}

// A finger on the middle of a seat's panel, through the window's input as on a phone, for
// `seconds` before it lifts.
class SeatPressTest : public TableEventsTest {
  protected:
    // Finds the panel's long-press target in a freshly built draw list, then presses and lifts
    // there through the input router. A failed ASSERT returns from this helper alone, so the
    // calling test runs on and its own checks decide.
    void Press(int seat, double seconds) {
        const engine::DrawList list = engine::BuildDrawList(world());
        const engine::HitTarget* hold = nullptr;
        for (const engine::HitTarget& t : list.targets)
            if (t.node == Panel(seat)->node() && t.kind == engine::HitKind::Hold) hold = &t;
        ASSERT_NE(hold, nullptr) << "seat " << seat << " answers no long press";
        // Made on the first press and kept for later ones, because the world it refers to does not
        // exist yet when the members are constructed.
        if (!router) router.emplace(world());
        float px, py;
        // Target positions are in the draw list's units while mouse events carry window pixels, so
        // the viewport converts them; the router gets the same viewport to go back.
        vp.ToPixels(hold->at.x, hold->at.y, px, py);
        Mouse(SDL_MOUSEBUTTONDOWN, int(px), int(py));
        // A resting finger sends no events, so the router is ticked after every frame to notice
        // how long it has been down. At 60 frames a second, 0.2 s is 12 frames and 0.8 s is 48.
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            Step();
            router->Tick(vp);
        }
        Mouse(SDL_MOUSEBUTTONUP, int(px), int(py));
        Step();
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        router->Handle(e, vp);
    }
    bool MarkShown(int seat) const { return Shown(Panel(seat)->node()->Find("MutedMark")); }
    void Say(int seat) {
        Event("CHAT", Json{{"si", seat}, {"type", "phrase"}, {"id", 1}});
        Step();
    }

    engine::Viewport vp = engine::Viewport::Fit(1080, 1920);
    std::optional<engine::InputRouter> router;  // once the fixture's world exists
};

TEST_F(SeatPressTest, HoldingAnotherSeatsPanelMutesItAndHoldingAgainLetsItSpeak) {
    SeatOnline({0, 2});
    engine::Node* theirs = Panel(2)->node()->Find("ChatBubble");
    engine::Node* mine = Panel(0)->node()->Find("ChatBubble");

    // The limit for a long press lies between the two durations used here: 0.2 s must not mute,
    // 0.8 s must.
    Press(2, 0.2);  // a tap is no long press
    EXPECT_FALSE(TableChat::Inst->Muted(2));
    Press(0, 0.8);  // the own seat has nothing to mute
    EXPECT_FALSE(TableChat::Inst->Muted(0));
    EXPECT_FALSE(MarkShown(0));

    // A bubble has to be showing before the press, so that its absence afterwards is the work of
    // the mute and not of a message that never arrived.
    Say(2);
    ASSERT_TRUE(Shown(theirs));
    Press(2, 0.8);
    EXPECT_TRUE(TableChat::Inst->Muted(2));
    EXPECT_TRUE(MarkShown(2));
    EXPECT_FALSE(Shown(theirs)) << "a muted seat's bubble goes at once";
    // Both seats speak while one is muted: the mute holds for new messages too, and it does not
    // silence the user's own seat.
    Say(2);
    Say(0);
    EXPECT_FALSE(Shown(theirs));
    EXPECT_TRUE(Shown(mine));
    // The chat panel's choice agrees with the panel.
    TableChat::Inst->OnClickButton("ChatButton");
    // rfind with start 0 returns 0 just when the label begins with "Unmute", so whatever follows
    // that word does not matter.
    EXPECT_EQ(TableChat::Inst->ChatPanel->Find("MuteSeat2")
                  ->Find("Label")
                  ->GetComponent<engine::Text>()
                  ->text.rfind("Unmute", 0),
              0u);
    TableChat::Inst->OnClickButton("ChatClose");

    Press(2, 0.8);
    EXPECT_FALSE(TableChat::Inst->Muted(2));
    EXPECT_FALSE(MarkShown(2));
    // The seat has to speak again, since the check is that new messages show once more after the
    // second long press.
    Say(2);
    EXPECT_TRUE(Shown(theirs));
}

}  // namespace
}  // namespace client::test
