/*
 * Builds the node tree of the board and gives each home the path its tokens walk. BuildBoard makes
 * the canvas and the cells of the shared track first, then goes round the four panels. Each
 * LudoHomeController receives pointers to 51 of those same track cells, followed by its own column
 * and destination cells, so one track cell belongs to several paths and the track has to exist
 * before the first home. The burst comes last and stays invisible until its animation plays.
 */
#include "client/table/table_board_builder.h"

#include <string>

#include "client/table/board_geometry.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/table_ui_kit.h"
#include "engine/widgets.h"
#include "rules/pace.h"

namespace client {

namespace {

using engine::Vec3;
using table_ui::AddImage;
using table_ui::AddText;
using table_ui::Place;

constexpr int kTokenOrder = 10;  // tokens draw above the cells (order 0) and the board art

const engine::Color kColors[4] = {engine::Color::Hex("#1e88e5"), engine::Color::Hex("#e53935"),
                                  engine::Color::Hex("#43a047"), engine::Color::Hex("#fdd835")};

LudoBoxProperty* AddCell(engine::Node* cells, const std::string& name, Vec3 pos, BoxType type) {
    engine::Node* n = Place(cells, name, pos);
    auto* cell = n->AddComponent<LudoBoxProperty>();
    cell->box_type = type;
    cell->CanvasOrder = kTokenOrder;
    return cell;
}

}  // namespace

engine::Node* BuildBoard(engine::Node& root) {
    engine::Node* board = root.AddChild("Board");
    auto* canvas = board->AddComponent<engine::Canvas>();
    canvas->worldSpace = true;
    canvas->pixelsPerUnit = kBoardPixelsPerUnit;
    board->order = 1;
    // Positions under this world-space canvas are in board units, so the pixel offset is divided
    // by the scale: 40 / 34 puts the centre about 1.18 units up.
    board->position = {0, kBoardCentreY / kBoardPixelsPerUnit, 0};

    AddImage(board, "BoardImage", "table_board", {31, 31})->node()->order = -10;
    engine::Node* cells = Place(board, "Cells", {});

    LudoBoxProperty* track[board::kTrackCells];
    for (int t = 0; t < board::kTrackCells; ++t)
        track[t] = AddCell(cells, "Track" + std::to_string(t), board::TrackPoint(t),
                           board::IsStarTrackCell(t) ? BoxType::Star : BoxType::Simple);

    for (int k = 0; k < 4; ++k) {
        const std::string colour = board::ColorOfPanel(k);
        const std::string cap = board::CapitalColorOfPanel(k);

        engine::Node* homeNode = Place(board, "Home" + cap, board::YardCentre(k));
        homeNode->order = 1;
        auto* fp = AddImage(homeNode, "FootPrintColor", "", {1, 1}, {}, kColors[k]);
        fp->SetEnabled(false);
        engine::Image* yard =
            AddImage(homeNode, "PlayerProfile", "table_yard_" + colour, {9.6f, 9.6f});
        engine::Text* score = AddText(homeNode, "score", "0", 1, {4, 1.4f}, {0, 0, 0},
                                      engine::Color::Hex("#5a2d0c"), true);
        score->node()->SetParent(yard->node());
        engine::Node* adventure = Place(homeNode, "HomeAdventure", {});
        Place(adventure, "AdventureAnchor", {});

        auto* home = homeNode->AddComponent<LudoHomeController>();
        home->tokeColor = colour;
        home->PlayerProfile = yard->node();
        home->HomeAdventure = adventure;
        home->score = score;

        // A path has 57 entries: indices 0 to 50 are track cells (step p sits at index p - 1), 51
        // to 55 the home column and 56 the destination. The order of these pushes is the path
        // itself, so a cell added or moved here shifts each later index.
        for (int p = 1; p <= 51; ++p) home->way_Point.push_back(track[board::TrackCellOf(k, p)]);
        for (int c = 0; c < 5; ++c)
            home->way_Point.push_back(AddCell(cells, cap + "Column" + std::to_string(c + 1),
                                              board::HomeColumnPoint(k, c), BoxType::Simple));
        LudoBoxProperty* dest =
            AddCell(cells, cap + "Destination", board::DestinationPoint(k), BoxType::Destination);
        auto slots = board::DestinationSlots(k);
        // The four slots take orders 10 to 13, so they overlap in a fixed sequence.
        for (int s = 0; s < 4; ++s)
            Place(dest->node(), "Slot" + std::to_string(s), slots[s])->order = kTokenOrder + s;
        home->way_Point.push_back(dest);
        for (int i = 0; i < 4; ++i)
            home->home_point.push_back(AddCell(cells, cap + "Spot" + std::to_string(i + 1),
                                               board::HomeSpotPoint(k, i), BoxType::Home));
    }

    // The burst shown when a token reaches its destination, as long as the game's pace gives it.
    engine::Image* blast = AddImage(board, "DestinationBlast", "table_blast", {9, 9});
    // Order 40 lifts the burst over the cells and the slots.
    blast->node()->order = 40;
    blast->node()->scale = {0, 0, 0};
    auto* anim = blast->node()->AddComponent<engine::AnimationPlayer>();
    engine::AnimationState burst;
    burst.loop = false;
    const auto burstEnd = static_cast<float>(rules::pace::kHomeBurst);
    // The keys start and end at scale zero, so the burst needs no separate step to hide it. It
    // peaks at 35% of its length: with a burst of 1 second that would be 0.35 s, then it shrinks
    // while turning on from 40 to 90 degrees.
    burst.keys = {{0.0f, {0, 0, 0}, {}},
                  {burstEnd * 0.35f, {1.2f, 1.2f, 1}, {0, 0, 40}},
                  {burstEnd, {0, 0, 0}, {0, 0, 90}}};
    anim->states["BLAST"] = burst;
    return board;
}

}  // namespace client
