/*
 * Takes a read-only snapshot of the running table as JSON: turn fields first, then tokens, seat
 * panels and, when there is one, the number strip. Values are read straight from the live
 * controllers and widgets, so the result reflects what the screen holds at the moment of the call.
 * Tokens are described from several independent sides, which lets a reader notice when the board's
 * lists and a token's own step disagree.
 */
#include "client/table/table_state.h"

#include <map>
#include <set>

#include "client/table/board_types.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/number_cell.h"
#include "client/table/number_cell_controller.h"
#include "client/table/players.h"
#include "engine/node.h"

namespace client {

namespace {

const char* MovementPropertyName(MovementProperty p) {
    switch (p) {
        case MovementProperty::Simple:
            return "Simple";
        case MovementProperty::Kill:
            return "Kill";
        case MovementProperty::destination:
            return "destination";
    }
    // Reached only by a value outside the enumerators, which is then reported as "Simple".
    return "Simple";
}

}  // namespace

Json TableStateJson() {
    LudoMatchController* mc = LudoMatchController::Inst;
    GameManager* gm = GameManager::Inst;
    // Without both controllers the result is JSON null rather than an empty object, so a reader
    // can tell "no table" from "empty table".
    if (!mc || !gm) return nullptr;
    Json t = Json::object();
    t["ActivePlayer"] = mc->ActivePlayer;
    t["dicenumber"] = mc->dicenumber;
    t["LastDiceNumber"] = mc->LastDiceNumber;
    t["gamePlaystep"] = GamePlayName(mc->gamePlaystep);
    t["movement_property"] = MovementPropertyName(mc->movement_property);
    t["KillingToken"] = mc->KillingToken;
    // The cells that list each token: on the path a token is listed once, on its step's cell.
    std::map<const LudoPlayer*, Json> listedOn;
    // The homes' way_Point and home_point lists can name the same cell more than once. Visiting
    // each cell a single time keeps such sharing from repeating its name under a token, so a
    // repeated name comes from the cells' own PlayerAdd lists.
    std::set<const LudoBoxProperty*> seen;
    for (LudoHomeController* h : mc->Homes())
        for (const auto* cells : {&h->way_Point, &h->home_point})
            for (const LudoBoxProperty* c : *cells)
                if (c && seen.insert(c).second)
                    for (const LudoPlayer* p : c->PlayerAdd)
                        listedOn[p].push_back(c->node()->name());
    Json tokens = Json::array();
    // Entries are used without a null check, so the list must hold live tokens only.
    for (LudoPlayer* p : gm->ALLKUKARIS) {
        const engine::Vec3 at = p->node()->position;
        // CellAt may give no cell for the step; the token then reports an empty stepCell and the
        // position 0, 0. A token that no cell lists gets an empty onCells array.
        const LudoBoxProperty* step = p->CellAt(p->MovementStep);
        const engine::Vec3 stepAt = step ? step->BoardPosition() : engine::Vec3{};
        tokens.push_back({{"name", p->node()->name()},
                          {"color", p->tokenColor()},
                          {"playerno", p->playerno},
                          {"MovementStep", p->MovementStep},
                          {"movement_able", p->movement_able},
                          {"roundCompleted", p->roundCompleted},
                          {"moving", p->IsMoving()},
                          {"walkingBack", p->IsWalkingBack()},
                          {"position", {at.x, at.y}},
                          {"stepCell", step ? step->node()->name() : ""},
                          {"stepCellPosition", {stepAt.x, stepAt.y}},
                          {"onCells", listedOn.count(p) ? listedOn[p] : Json::array()}});
    }
    t["tokens"] = std::move(tokens);
    Json panels = Json::array();
    for (Players* p : gm->player_list) {
        // Die, die image, home score and timer widgets are each optional, and a panel lacking one
        // reports false or an empty string instead of dropping the key.
        LudoDice* d = p->dice();
        auto* img = p->diceImage();
        // The timer text counts only while its face has a non-zero scale. On a 3600 s turn
        // TurnClock writes "3600" but scales the face to zero, so timerText comes out empty here.
        panels.push_back(
            {{"name", p->node()->name()},
             {"SeatIndex", p->SeatIndex},
             {"tokenColor", p->tokenColor},
             {"status", p->status},
             {"turnCount", p->turnCount},
             {"eventCount", p->eventCount},
             {"oddCount", p->oddCount},
             {"highCount", p->highCount},
             {"lowCount", p->lowCount},
             {"score", p->PlayerHome && p->PlayerHome->score ? p->PlayerHome->score->text : ""},
             {"myTurn", d && d->myTurn},
             {"diceSprite", img ? img->sprite : ""},
             // The own turn's seconds as the ring's face shows them; "" while hidden.
             {"timerText", p->timerText && p->timerFace && p->timerFace->scale.x != 0
                               ? p->timerText->text
                               : ""}});
    }
    t["panels"] = std::move(panels);
    // The numberStrip key is left out altogether when no strip exists, unlike the tokens and
    // panels arrays, which are present even when empty.
    if (NumberCellController* strip = NumberCellController::Inst) {
        // The dice-less table's number strip: each entry's value, whether it is dimmed (used)
        // and whether its ring timer runs (current).
        Json cells = Json::array();
        for (NumberCell* c : strip->numberCellList) {
            auto* img = c->node()->GetComponent<engine::Image>();
            // Only an alpha of exactly 100 counts as dimmed, so a change to the strip's dimming
            // value must be made here too.
            cells.push_back({{"value", c->diceNumber ? c->diceNumber->text : ""},
                             {"dimmed", img && img->color.a == 100},
                             {"timing", c->cancelTimer.IsRunning()}});
        }
        t["numberStrip"] = std::move(cells);
    }
    return t;
}

}  // namespace client
