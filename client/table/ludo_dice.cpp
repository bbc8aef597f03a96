/*
 * Takes a die from the roll tap to its final face. A tap goes through RollDice, and for a power
 * roll through checkDicePower, to Send_DiceRollEvent, which sends the request without choosing a
 * number. ReceiveRollDice starts the animation, and its end shows mc->dicenumber and moves play on
 * to the tokens. The match controller's gamePlaystep and this die's myTurn together decide whether
 * a tap counts: resetDiceProperty opens that gate and sending a roll closes it.
 */
#include "client/table/ludo_dice.h"

#include "client/core/gs.h"
#include "client/services/sound_manager.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_gs.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/table_services.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

LudoDice* LudoDice::Inst = nullptr;

void LudoDice::Awake() {
    Inst = this;
    if (engine::Node* m = world().FindNode("MC")) mc = m->GetComponent<LudoMatchController>();
}

void LudoDice::OnDestroy() {
    frames_.Stop();
    engine::ReleaseInstance(Inst, this);
}

engine::Image* LudoDice::image() const {
    return node()->GetComponent<engine::Image>();
}

engine::AnimationPlayer* LudoDice::idle() const {
    return node()->GetComponent<engine::AnimationPlayer>();
}

void LudoDice::RollDice(const std::string& rollDiceType) {
    if (auto* a = idle()) a->SetEnabled(false);
    if (rollDiceType == "normal")
        Send_DiceRollEvent(rollDiceType);
    else
        checkDicePower(rollDiceType);
}

void LudoDice::checkDicePower(const std::string& rollDiceType) {
    GameManager* gm = GameManager::Inst;
    if (!gm) return;
    engine::Text* counter = nullptr;
    if (rollDiceType == "evenRoll")
        counter = gm->evenTxt;
    else if (rollDiceType == "oddRoll")
        counter = gm->oddTxt;
    else if (rollDiceType == "highRoll")
        counter = gm->highTxt;
    else if (rollDiceType == "lowRoll")
        counter = gm->lowTxt;
    // An unknown roll type has no counter and ends here, so nothing is sent for it.
    if (!counter) return;
    // The test reads the displayed text, so whoever fills the counters must write an empty stock
    // exactly as "0x".
    if (counter->text == "0x")
        table_services::EmptyEvent("INAPPPOWERLIST");
    else
        Send_DiceRollEvent(rollDiceType);
}

void LudoDice::Send_DiceRollEvent(const std::string& rollDiceType) {
    if (auto* a = idle()) a->SetEnabled(false);
    GS* gs = GS::Inst;
    // Written as a negated comparison, so a NaN time is refused as well.
    if (!gs || !mc || !(gs->runningSecond > 0.015f)) return;
    if (mc->gamePlaystep != GamePlay::RollDice || !myTurn) return;
    // The step changes before the request goes out, so a second tap fails the check above and
    // cannot send another roll.
    mc->gamePlaystep = GamePlay::PlayerMovement;
    if (GameManager::Inst && GameManager::Inst->diceCases)
        GameManager::Inst->diceCases->scale = {0, 0, 0};
    table_services::Send_RC(rollDiceType);
}

void LudoDice::resetDiceProperty() {
    if (mc) mc->gamePlaystep = GamePlay::RollDice;
    myTurn = true;
    if (GameManager::Inst && GameManager::Inst->diceCases)
        GameManager::Inst->diceCases->scale = {1, 1, 1};
}

void LudoDice::ReceiveRollDice(bool /*move*/) {
    // Ends a roll still in progress; otherwise two animations would drive the same picture and
    // frame counter.
    StopDiceAnimation();
    diceAnim = StartRoutine(RollAnimation());
}

engine::Routine LudoDice::RollAnimation() {
    SoundManager::Play(&SoundManager::DiceRoll);
    node()->scale = {1, 1, 1};
    animaval = 0;
    if (auto* img = image()) img->SetEnabled(true);
    ChangeSprite();
    // One frame is shown at once and then one every 0.025 s, about twelve more in the 0.3 s wait.
    frames_ = InvokeRepeating(0.025, 0.025, [this] { ChangeSprite(); });
    co_await engine::Seconds(0.3);
    frames_.Stop();
    animaval = 0;
    node()->rotation = {0, 0, 0};
    node()->scale = {1, 1, 1};
    Completion(true);
}

void LudoDice::Completion(bool completed) {
    if (!completed || !mc) return;
    // A number outside 1 to 6 stops here: no final face is set and no token movement is opened.
    if (mc->dicenumber < 1 || mc->dicenumber > 6) return;
    SEtFinalDicecount();
    // ActivePlayerMovement runs only if PlaysSeatHere accepts the active seat, while
    // showTokenAimation below runs for every valid roll.
    if (GS::Inst && GS::Inst->PlaysSeatHere(mc->ActivePlayer)) {
        mc->gamePlaystep = GamePlay::PlayerMovement;
        mc->ActivePlayerMovement();
    }
    mc->showTokenAimation(true);
}

void LudoDice::ChangeSprite() {
    LudoGS* skin = LudoGS::Inst;
    if (!skin || skin->dice_anim.empty()) return;
    if (animaval < 0 || animaval >= static_cast<int32_t>(skin->dice_anim.size())) animaval = 0;
    if (auto* img = image()) img->sprite = skin->dice_anim[animaval];
    // A little tumble while the frames change.
    node()->rotation.z = (animaval % 2 == 0 ? 1.0f : -1.0f) * 12.0f * static_cast<float>(animaval);
    ++animaval;
    if (animaval >= static_cast<int32_t>(skin->dice_anim.size())) animaval = 0;
}

void LudoDice::SEtFinalDicecount() {
    LudoGS* skin = LudoGS::Inst;
    if (!skin || !mc) return;
    LudoHomeController* home = mc->GetActivePlayer();
    if (!home) return;
    const std::string& c = home->tokeColor;
    const std::vector<std::string>* list = nullptr;
    if (c == "blue")
        list = &skin->blue_dice_image;
    else if (c == "yellow")
        list = &skin->yellow_dice_image;
    else if (c == "red")
        list = &skin->red_dice_image;
    else if (c == "green")
        list = &skin->green_dice_image;
    if (!list) return;
    int v = mc->dicenumber;
    if (v < 1 || v > static_cast<int>(list->size())) return;
    // Faces are stored from index 0, so a roll of 6 uses entry 5.
    if (auto* img = image()) img->sprite = (*list)[v - 1];
}

// A stopped routine never reaches its own closing steps, so scale, rotation and the frame timer
// are reset here.
void LudoDice::StopDiceAnimation() {
    diceAnim.Stop();
    diceAnim = {};
    node()->scale = {1, 1, 1};
    node()->rotation = {0, 0, 0};
    frames_.Stop();
}

// Enters the movement step directly, without the animation or Completion's checks of number and
// seat, so the caller must have settled both.
void LudoDice::setMovementPRopertyWhenREconnection() {
    if (!mc) return;
    mc->gamePlaystep = GamePlay::PlayerMovement;
    mc->ActivePlayerMovement();
    mc->showTokenAimation(true);
}

}  // namespace client
