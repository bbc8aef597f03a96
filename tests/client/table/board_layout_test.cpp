/*
 * Checks where tokens stand, how large they are and in which order they are drawn on track cells,
 * home spots and destinations. Most cases go through StandOn, which fills a cell's PlayerAdd, runs
 * its layout and lets frames pass before positions are compared. A token's index in PlayerAdd
 * picks its offset and drawing order, so the order of the names given matters. Cells and tokens
 * also listen to static events of LudoMatchController, which is how a removal on one cell reaches
 * the others.
 */
#include <cmath>
#include <set>

#include "client/table/board_geometry.h"
#include "table_fixture.h"

namespace client::testing {
namespace {

using engine::Vec3;

class BoardLayout : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        // All four seats are taken because the cases use tokens of every colour.
        SeatPlayers(0, {0, 1, 2, 3});
    }
    // Takes tokens off every cell and stands them on `cell` in this order, then lays it out.
    void StandOn(LudoBoxProperty* cell, const std::vector<std::string>& names) {
        // Every token is removed before the first is added, so one left on the same cell by an
        // earlier call is not listed twice.
        for (const auto& n : names) LudoMatchController::OnRemove_Player_Rejoin(Token(n));
        for (const auto& n : names) cell->PlayerAdd.push_back(Token(n));
        cell->GETSizeAndSetPosition();
        StepSeconds(0.6);
    }
    // Compares x and y with a small tolerance; z is left out.
    static void ExpectAt(LudoPlayer* t, Vec3 p) {
        EXPECT_NEAR(t->node()->position.x, p.x, 1e-4) << t->node()->name();
        EXPECT_NEAR(t->node()->position.y, p.y, 1e-4) << t->node()->name();
    }
};

TEST_F(BoardLayout, EveryColourHas57CellsOnTheSharedTrackThenItsOwnColumnAndDestination) {
    std::set<const LudoBoxProperty*> starCells;
    for (int k = 0; k < 4; ++k) {
        LudoHomeController* home = Home(board::ColorOfPanel(k));
        ASSERT_EQ(home->way_Point.size(), 57u);
        ASSERT_EQ(home->home_point.size(), 4u);
        // Panel k enters the track at cell 13k and leaves it after 51 cells. For k = 2, position
        // 39 is (26 + 38) % 52 = 12, so Track12. The cell just before its own start, 13k + 51, is
        // never on its path.
        for (int p = 1; p <= 51; ++p)
            EXPECT_EQ(home->way_Point[p - 1]->node()->name(),
                      "Track" + std::to_string((13 * k + p - 1) % 52));
        EXPECT_EQ(home->way_Point[0]->box_type, BoxType::Star);
        EXPECT_EQ(home->way_Point[8]->box_type, BoxType::Star);
        // Index 56 is position 57. Positions 52 to 56 between the track and this cell are the
        // colour's own column.
        EXPECT_EQ(home->way_Point[56]->box_type, BoxType::Destination);
        EXPECT_EQ(home->way_Point[56]->node()->ChildCount(), 4u);
        for (auto* spot : home->home_point) EXPECT_EQ(spot->box_type, BoxType::Home);
        for (auto* cell : home->way_Point)
            if (cell->box_type == BoxType::Star) starCells.insert(cell);
    }
    // Each path also crosses the other colours' stars, so the set of pointers removes the repeats.
    // Offsets 0 and 8 from the four starts give cells 0, 8, 13, 21, 26, 34, 39 and 47.
    EXPECT_EQ(starCells.size(), 8u);
    // Neighbouring cells of the track are one square apart; at the four inner corners of the
    // cross the step goes diagonally.
    int diagonals = 0;
    // The last pass asks for TrackPoint(52), so the step that closes the ring is measured as well.
    for (int t = 0; t < 52; ++t) {
        float d = Vec3::Distance(board::TrackPoint(t), board::TrackPoint(t + 1));
        if (std::abs(d - 2.0f) > 1e-4) {
            EXPECT_NEAR(d, 2.0f * std::sqrt(2.0f), 1e-4) << t;
            // The corners are the steps that leave cells 4, 17, 30 and 43.
            EXPECT_EQ(t % 13, 4) << t;
            ++diagonals;
        }
    }
    EXPECT_EQ(diagonals, 4);
}

TEST_F(BoardLayout, TokensMadeOnTheHomeSpotsJoinTheFirstCellAndTheFirstLayoutSquaresThem) {
    LudoPlayer* b1 = Token("B1");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->MovementStep, 1);
    LudoBoxProperty* start = Home("blue")->way_Point[0];
    EXPECT_EQ(start->PlayerAdd.size(), 4u);
    // The token already counts as standing on the first cell while it is still drawn on its home
    // spot; only the layout moves it.
    ExpectAt(b1, Home("blue")->home_point[0]->BoardPosition());
    mc()->setPositionOfPlayer();
    StepSeconds(0.6);
    Vec3 c = start->BoardPosition();
    // B1 is first of four, so it takes the first offset of the four-token square.
    ExpectAt(b1, {c.x + 0.8f, c.y + 0.8f, 0});
    EXPECT_FLOAT_EQ(b1->node()->scale.x, 0.8f);
}

TEST_F(BoardLayout, LayoutByCountUsesTheOffsetAndScaleTable) {
    LudoBoxProperty* cell = Cell("Track3");
    Vec3 c = cell->BoardPosition();
    StandOn(cell, {"B1"});
    ExpectAt(Token("B1"), c);
    EXPECT_FLOAT_EQ(Token("B1")->node()->scale.x, 1);
    EXPECT_EQ(Token("B1")->node()->order, cell->CanvasOrder);

    StandOn(cell, {"B1", "R1", "G1"});
    // Three tokens stand in a row: the first 0.9 to one side, the second in the middle, the third
    // 0.9 to the other side, all 0.2 below the centre's y.
    const float three[3] = {-0.9f, 0, 0.9f};
    for (int i = 0; i < 3; ++i) {
        LudoPlayer* t = cell->PlayerAdd[i];
        ExpectAt(t, {c.x + three[i], c.y - 0.2f, 0});
        EXPECT_FLOAT_EQ(t->node()->scale.x, 0.7f);
        EXPECT_EQ(t->node()->order, cell->CanvasOrder + i);
    }

    StandOn(cell, {"B1", "R1", "G1", "Y1"});
    // The offsets go by place in PlayerAdd, x changing sign before y. Four tokens are drawn at
    // 0.8, larger than three at 0.7.
    const Vec3 four[4] = {{0.8f, 0.8f, 0}, {-0.8f, 0.8f, 0}, {0.8f, -0.8f, 0}, {-0.8f, -0.8f, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectAt(cell->PlayerAdd[i], c + four[i]);
        EXPECT_FLOAT_EQ(cell->PlayerAdd[i]->node()->scale.x, 0.8f);
    }
}

TEST_F(BoardLayout, SevenTokensKeepTheirPlacesAndOnlyTakeDrawingOrders) {
    LudoBoxProperty* cell = Cell("Track5");
    std::vector<std::string> seven = {"B1", "B2", "B3", "B4", "R1", "R2", "R3"};
    // An unusual scale is set beforehand, so that a final 1 proves the layout wrote it.
    for (const auto& n : seven) Token(n)->node()->scale = {0.3f, 0.3f, 0.3f};
    Vec3 before = Token("R3")->node()->position;
    StandOn(cell, seven);
    ExpectAt(Token("R3"), before);
    EXPECT_FLOAT_EQ(Token("R3")->node()->scale.x, 1);  // the kind layout sets 1 first
    EXPECT_EQ(Token("R3")->node()->order, cell->CanvasOrder + 6);
}

TEST_F(BoardLayout, DestinationSlotsFillFromTheLastAndASingleTokenStandsInTheMiddle) {
    LudoBoxProperty* dest = Cell("BlueDestination");
    StandOn(dest, {"B1"});
    ExpectAt(Token("B1"), dest->BoardPosition());
    StandOn(dest, {"B1", "B2"});
    // Token i takes slot 3 - i, so B1 gets slot 3 and B2 slot 2. Once there are two, the drawing
    // order comes from the slot as well.
    ExpectAt(Token("B1"), dest->AnchorPosition(3));
    ExpectAt(Token("B2"), dest->AnchorPosition(2));
    EXPECT_EQ(Token("B1")->node()->order, dest->Anchor(3)->order);
}

TEST_F(BoardLayout, AHomeCellStacksAllItsTokensOnItsCentre) {
    LudoBoxProperty* spot = Cell("BlueSpot2");
    StandOn(spot, {"B1", "B2", "B3"});
    for (const char* n : {"B1", "B2", "B3"}) {
        ExpectAt(Token(n), spot->BoardPosition());
        EXPECT_FLOAT_EQ(Token(n)->node()->scale.x, 1);
        // Stacked tokens share one drawing order here, unlike on a track cell, where each index
        // adds one.
        EXPECT_EQ(Token(n)->node()->order, spot->CanvasOrder);
    }
}

TEST_F(BoardLayout, ARemovalReArrangesEveryCellButAnAddAloneDoesNot) {
    LudoBoxProperty* a = Cell("Track20");
    LudoBoxProperty* b = Cell("Track30");
    StandOn(a, {"R1"});
    StandOn(b, {"G1"});
    // Two tokens on b without a layout: nothing moves until some removal anywhere.
    b->PlayerADD(Token("Y1"));
    StepSeconds(0.6);
    ExpectAt(Token("G1"), b->BoardPosition());
    LudoMatchController::OnRemove_Player(Token("R1"));
    StepSeconds(0.6);
    Vec3 c = b->BoardPosition();
    // G1 is first of two and moves 0.8 to the side, although the removed token stood on another
    // cell.
    ExpectAt(Token("G1"), {c.x - 0.8f, c.y, 0});
    EXPECT_TRUE(a->PlayerAdd.empty());
}

TEST_F(BoardLayout, SetLayerLowersOnlyOtherColoursAndNeedsTwoTokens) {
    LudoBoxProperty* cell = Cell("Track22");
    StandOn(cell, {"R1"});
    cell->SetLayer(Token("R1"));
    EXPECT_EQ(Token("R1")->node()->order, cell->CanvasOrder);
    StandOn(cell, {"R1", "R2", "G1"});
    cell->SetLayer(Token("R2"));
    // The layout gave R1, R2 and G1 the orders +0, +1 and +2. Raising R2 leaves its own colour as
    // it was and puts G1 at -1, below both.
    EXPECT_EQ(Token("R1")->node()->order, cell->CanvasOrder);
    EXPECT_EQ(Token("R2")->node()->order, cell->CanvasOrder + 1);
    EXPECT_EQ(Token("G1")->node()->order, cell->CanvasOrder - 1);
}

TEST_F(BoardLayout, TheBoardShrinksOnScreensWiderThanARatioOf1Point4) {
    engine::Node* board = world_->FindNode("Board");
    EXPECT_FLOAT_EQ(board->scale.x, 1);
    // 1440 / 1080 is about 1.33, under the limit of 1.4 for height over width.
    table_services::SetScreenSize({1080, 1440});
    LoadTable("LudoPlay");
    EXPECT_TRUE(table_services::Traced("LOADING Please wait.."));
    // Looked up again because loading the table replaces the screen the earlier pointer belonged
    // to.
    board = world_->FindNode("Board");
    EXPECT_FLOAT_EQ(board->scale.x, 0.95f);
    EXPECT_FLOAT_EQ(board->scale.z, 1);
}

TEST_F(BoardLayout, LeavingTheScreenUnsubscribesEveryCellAndToken) {
    EXPECT_GT(LudoMatchController::SetPlayerSize.Count(), 80u);
    // Four tokens for each of the four colours.
    EXPECT_EQ(LudoMatchController::SetPlayerRing.Count(), 16u);
    world_->RegisterScreen("Empty", [](engine::Node&) {});
    world_->LoadScreenNow("Empty");
    // The events are static and outlive the screen, so a handler left behind would later be called
    // on a destroyed cell or token.
    EXPECT_EQ(LudoMatchController::SetPlayerSize.Count(), 0u);
    EXPECT_EQ(LudoMatchController::Remove_Player.Count(), 0u);
    EXPECT_EQ(LudoMatchController::SetPlayerRing.Count(), 0u);
}

}  // namespace
}  // namespace client::testing
