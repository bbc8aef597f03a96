/*
 * Ties a seat panel to its widgets: Awake looks them up by node name and keeps the pointers, and
 * the other methods work through those and PlayerHome. A node that is not found leaves its pointer
 * null, so users must check.
 */
#include "client/table/players.h"

#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_gs.h"
#include "client/table/ludo_home_controller.h"
#include "engine/node.h"

namespace client {

void Players::Awake() {
    engine::Node* n = node();
    if (auto* p = n->Find("PlayerProfile")) PlayerProfile = p->GetComponent<engine::Image>();
    if (auto* d = n->Find("Dice")) Dice = d->GetComponent<engine::Button>();
    if (auto* b = n->Find("innerBg")) innerBg = b->GetComponent<engine::Image>();
    if (auto* t = n->Find("timerFill")) timerFill = t->GetComponent<engine::Image>();
    // A copy taken at Awake, so later tinting of the ring does not alter it.
    if (timerFill) ringColour = timerFill->color;
    timerFace = n->Find("timerFace");
    if (auto* t = n->Find("timerText")) timerText = t->GetComponent<engine::Text>();
    if (auto* t = n->Find("playerName")) playerName = t->GetComponent<engine::Text>();
    diceObject = n->Find("diceObject");
}

// The die's script, image and animation share the Dice button's node and are looked up on each
// call; without the button all three accessors return null.
LudoDice* Players::dice() const {
    return Dice ? Dice->node()->GetComponent<LudoDice>() : nullptr;
}

engine::Image* Players::diceImage() const {
    return Dice ? Dice->node()->GetComponent<engine::Image>() : nullptr;
}

engine::AnimationPlayer* Players::diceAnimation() const {
    return Dice ? Dice->node()->GetComponent<engine::AnimationPlayer>() : nullptr;
}

void Players::GeneRatePlayer() {
    if (PlayerHome && GameManager::Inst) PlayerHome->GeneratePlayer(GameManager::Inst->PlayerPref);
}

void Players::updateReloadDice() {
    engine::Image* img = diceImage();
    LudoGS* skin = LudoGS::Inst;
    if (!img || !skin || !PlayerHome) return;
    // The colour comes from the home, not from the panel's own tokenColor. The match is exact:
    // "Red" or an empty name keeps the present sprite.
    const std::string& c = PlayerHome->tokeColor;
    if (c == "red")
        img->sprite = skin->redReloadDice;
    else if (c == "blue")
        img->sprite = skin->blueReloadDice;
    else if (c == "yellow")
        img->sprite = skin->yellowReloadDice;
    else if (c == "green")
        img->sprite = skin->greenReloadDice;
}

}  // namespace client
