/*
 * Builds a JSON view of the running table from the two table singletons, for the automation state.
 * TableStateJson walks the tokens, then the seat panels, and joins both lists with the turn
 * controller's fields; it only reads, so asking for the state does not disturb a game.
 * RegisterTableAutomationState hands it over as a callback.
 */
#include "client/net/table_automation_state.h"

#include "client/core/automation_state.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/players.h"
#include "engine/node.h"

namespace client {

Json TableStateJson() {
    const LudoMatchController* mc = LudoMatchController::Inst;
    const GameManager* gm = GameManager::Inst;
    // Both controllers are needed below, so one missing singleton already gives JSON null instead
    // of a half-filled object.
    if (!mc || !gm) return nullptr;
    Json tokens = Json::array();
    for (const LudoPlayer* t : gm->ALLKUKARIS)
        tokens.push_back(Json{{"name", t->node()->name()},
                              {"MovementStep", t->MovementStep},
                              {"movement_able", t->movement_able},
                              {"roundCompleted", t->roundCompleted}});
    Json panels = Json::array();
    // Walks player_list rather than ActivePlayerList, so a panel is reported whether or not a
    // player was seated on it. "shown" follows the scale convention of ShowNode and HideNode:
    // scale 0 means hidden.
    for (const Players* p : gm->player_list)
        panels.push_back(Json{{"name", p->node()->name()},
                              {"SeatIndex", p->SeatIndex},
                              {"tokenColor", p->tokenColor},
                              {"status", p->status},
                              {"shown", p->node()->scale.x != 0},
                              {"turnCount", p->turnCount},
                              {"eventCount", p->eventCount},
                              {"oddCount", p->oddCount},
                              {"highCount", p->highCount},
                              {"lowCount", p->lowCount}});
    return Json{{"ActivePlayer", mc->ActivePlayer},
                {"dicenumber", mc->dicenumber},
                {"LastDiceNumber", mc->LastDiceNumber},
                {"gamePlaystep", GamePlayName(mc->gamePlaystep)},
                {"KillingToken", mc->KillingToken},
                {"tokens", tokens},
                {"panels", panels}};
}

void RegisterTableAutomationState() {
    // Passes a function, not a value: the singletons are looked up at each call, so the section
    // can be registered before a table exists.
    AddAutomationStateSection("table", [] { return TableStateJson(); });
}

}  // namespace client
