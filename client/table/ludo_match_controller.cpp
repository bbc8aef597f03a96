/*
 * Drives the turns on the board. A turn starts by clearing what the last one left on panels,
 * tokens and capture lists; a countdown routine then drains the ring of the seat to play, and the
 * roll decides which tokens may move and whether the player must choose. Seats are turned into
 * homes through the seat panel's colour, so the panels must be mapped before seat calls have an
 * effect. The phase, the roll and the active seat are shared by these steps, and since the reset
 * stops the countdown, the timer has to be started after it.
 */
#include "client/table/ludo_match_controller.h"

#include <algorithm>

#include "client/core/gs.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_board_controller.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/players.h"
#include "client/table/table_routes.h"
#include "client/table/turn_clock.h"
#include "client/table/turn_pulse.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

LudoMatchController* LudoMatchController::Inst = nullptr;
TableEvent<const std::string&, LudoPlayer*> LudoMatchController::Add_Player;
TableEvent<LudoPlayer*> LudoMatchController::Remove_Player;
TableEvent<LudoPlayer*> LudoMatchController::Remove_Player_Rejoin;
TableEvent<> LudoMatchController::SetPlayerSize;
TableEvent<bool> LudoMatchController::SetPlayerRing;
TableEvent<bool> LudoMatchController::setTurnAnimation;
TableEvent<const std::string&> LudoMatchController::SetHightLight;
TableEvent<LudoPlayer*> LudoMatchController::Forget_Token;

void LudoMatchController::Awake() {
    Inst = this;
    RegisterTableRoutes();
    // Nodes are looked up by name; if the board is not found here, Homes() falls back to the
    // board's own instance.
    if (engine::Node* b = world().FindNode("Board")) bc = b->GetComponent<LudoBoardController>();
    if (engine::Node* m = world().FindNode("MC")) mc = m->GetComponent<LudoMatchController>();
    int32_t seat = GS::Inst ? GS::Inst->userinfo.Player_Seat : 0;
    match_detail.Player_index = seat;
    match_detail.Player_id = seat;
}

void LudoMatchController::OnDestroy() {
    // The countdown writes to this controller's panel and to GS every frame, so it must not run on
    // past the controller.
    cancelTimer.Stop();
    engine::ReleaseInstance(Inst, this);
}

// Returns the board's live list, or an empty one when there is no board, so the loops over homes
// need no null check.
const std::vector<LudoHomeController*>& LudoMatchController::Homes() const {
    static const std::vector<LudoHomeController*> none;
    LudoBoardController* board = bc ? bc : LudoBoardController::Inst;
    return board ? board->home_controller : none;
}

// Goes from seat to panel to colour to home, and gives null when a link is absent; callers test
// for that or pass it to ReceivePASSHomePlayer, which accepts null.
LudoHomeController* LudoMatchController::HomeOfSeat(int32_t seat) const {
    GameManager* gm = GameManager::Inst;
    Players* panel = gm ? gm->GetPlayerSetIndex(seat) : nullptr;
    return panel ? ReceivePASSPlayer(panel->tokenColor) : nullptr;
}

void LudoMatchController::RESET_turn() {
    if (GS::Inst) GS::Inst->runningSecond = 0;
    // Stopped before the rings are emptied below; a countdown still running would fill its ring
    // again on the next frame.
    cancelTimer.Stop();
    cancelTimer = {};
    if (GameManager* gm = GameManager::Inst) {
        for (Players* p : gm->ActivePlayerList) {
            if (LudoDice* d = p->dice()) d->StopDiceAnimation();
            if (p->Dice) {
                p->Dice->interactable = false;
                if (p->node()->name() == "Player1") p->Dice->node()->position.x = 6;
            }
            if (auto* anim = p->diceAnimation()) anim->SetEnabled(false);
            // Uses ActivePlayer, so that field must already hold the new seat for the right die
            // picture to stay on.
            if (auto* img = p->diceImage()) img->SetEnabled(p->SeatIndex == ActivePlayer);
            if (p->timerFill) {
                p->timerFill->SetEnabled(false);
                p->timerFill->fillAmount = 0;
            }
            TurnClock::Clear(*p);
            p->resetMainDice();
        }
    }
    movement_property = MovementProperty::Simple;
    // With no phase set, TurnTimer counts nobody as waiting until the phase becomes RollDice or
    // PlayerMovement.
    gamePlaystep = GamePlay::None;
    // A capture belongs to the move it came with; none carries over into another turn.
    KillingToken = false;
    killplayerid.clear();
    killtokenindex.clear();
    OnSetPlayerSize();
    showTokenAimation(false);
    for (LudoHomeController* h : Homes()) h->movemnt_type = MovementType::None;
}

void LudoMatchController::FinishRunningMoves() {
    std::vector<LudoPlayer*> tokens;
    for (LudoHomeController* h : Homes())
        tokens.insert(tokens.end(), h->All_player.begin(), h->All_player.end());
    // Moves first: a finished capturing move starts its victim's walk back, which ends next.
    for (LudoPlayer* t : tokens)
        if (t->IsMoving()) t->FinishMoveNow();
    // A second pass is needed because a victim may come before its captor in the list: with the
    // victim in the first home and the mover in the third, a single loop would pass the victim
    // before its walk back had begun.
    for (LudoPlayer* t : tokens) t->FinishWalkBackNow();
    if (GS::Inst) GS::Inst->moveMentAnim = {};
}

void LudoMatchController::PlayerTurnStart(int32_t seat) {
    RESET_turn();
    // Called for its side effect: tokens of the other homes lose their movement_able flag.
    GetActivePlayer();
    if (GS::Inst && GS::Inst->gameType == GS::GameType::DICELESS) return;
    GameManager* gm = GameManager::Inst;
    if (Players* p = gm ? gm->GetPlayerSetIndex(seat) : nullptr)
        if (auto* img = p->diceImage()) img->SetEnabled(true);
}

void LudoMatchController::WhenTimerStarted(float secondsGone, int32_t seat) {
    // Stopped before the panel is looked up, so only one countdown runs at a time and an unknown
    // seat leaves none running.
    cancelTimer.Stop();
    GameManager* gm = GameManager::Inst;
    Players* panel = gm ? gm->GetPlayerSetIndex(seat) : nullptr;
    if (!panel) return;
    const bool diceLess = GS::Inst && GS::Inst->gameType == GS::GameType::DICELESS;
    if (!diceLess)
        if (auto* img = panel->diceImage()) img->SetEnabled(true);
    cancelTimer = StartRoutine(TurnTimer(panel, secondsGone));
    // A turn of a seat played here that starts now (not one taken up again half-way).
    if (secondsGone <= 0 && GS::Inst && GS::Inst->PlaysSeatHere(seat)) {
        PulseOnce(panel->node(), kPanelPulse);
        if (!diceLess) PulseOnce(panel->diceObject, kDiePulse);
    }
}

// Counts one turn down, a step per frame, from `secondsGone`. RESET_turn can stop it at any wait,
// in which case the closing lines do not run and the reset empties the ring itself.
engine::Routine LudoMatchController::TurnTimer(Players* panel, float secondsGone) {
    GS* gs = GS::Inst;
    if (!gs) co_return;
    // The decrease is written back to GS: 30 becomes 29, and another start without setting the
    // value again would run on 28. The guard keeps the subtraction from overflowing.
    if (gs->TturnSeconds > INT32_MIN) gs->TturnSeconds -= 1;
    gs->runningSecond = 0;
    engine::Image* ring = panel->timerFill;
    if (ring) {
        ring->fillAmount = 1;
        ring->radialFill = true;
        ring->SetEnabled(true);
    }
    TurnClock clock(*panel, gs->PlaysSeatHere(panel->SeatIndex));
    // The player still has a roll or a move to make in a game that goes on.
    auto waiting = [this] {
        // The phase may still say RollDice when the result arrives, so the end of the game is
        // tested first.
        if (GameManager::Inst && GameManager::Inst->gameEnded) return false;
        return gamePlaystep == GamePlay::RollDice || gamePlaystep == GamePlay::PlayerMovement;
    };
    // A turn that has no time left after the decrease shows an empty ring (no division by 0).
    if (gs->TturnSeconds <= 0) {
        if (ring) ring->fillAmount = 0;
        gs->runningSecond = 0;
        clock.Show(0, gs->TturnSeconds, false);
        co_return;
    }
    float t = secondsGone;
    // A turn taken up again beyond its length skips the loop and goes straight to the empty ring.
    while (t <= static_cast<float>(gs->TturnSeconds)) {
        t += static_cast<float>(world().clock().deltaTime);
        // With 29 seconds and t = 7.25 the ring stands at 0.75. The last step may carry t past the
        // total, and the clamp then holds the fill at 0 instead of a negative value.
        float fill = engine::Clamp01(1.0f - t / static_cast<float>(gs->TturnSeconds));
        if (ring) ring->fillAmount = fill;
        gs->runningSecond = fill;
        clock.Show(fill, gs->TturnSeconds, waiting());
        co_await engine::NextFrame();
    }
    if (ring) ring->fillAmount = 0;
    gs->runningSecond = 0;
    clock.Show(0, gs->TturnSeconds, false);
}

// Besides finding the home of ActivePlayer it bars the tokens of the others from moving. If no
// home is found, the tokens of all homes are barred and null is returned.
LudoHomeController* LudoMatchController::GetActivePlayer() {
    LudoHomeController* active = HomeOfSeat(ActivePlayer);
    for (LudoHomeController* h : Homes()) {
        if (h == active) continue;
        for (LudoPlayer* t : h->All_player) t->movement_able = false;
    }
    return active;
}

void LudoMatchController::ActivePlayerMovement() {
    LudoHomeController* home = GetActivePlayer();
    if (!home) return;
    for (LudoPlayer* t : home->All_player) {
        // Both numbers come from the server; summed in 64 bits they cannot wrap.
        const int64_t p = t->MovementStep, r = dicenumber;
        // Position 57 must be reached exactly: from 54 a 3 is allowed, from 55 it would give 58
        // and the token stays. A token at 0 leaves only on a 6.
        if (p + r > 57)
            t->movement_able = false;
        else
            t->movement_able = p != 0 || r == 6;
    }
    DecidePlayerMovemnt(home);
}

int LudoMatchController::ReturnPossiblePlayer(const LudoHomeController* home) {
    int n = 0;
    for (LudoPlayer* t : home->All_player) n += t->movement_able;
    return n;
}

// Gives the position of the last movable token, or 0 if none can move. It is only a sample that
// DecidePlayerMovemnt compares the others with.
int LudoMatchController::GetMovementIndex(const LudoHomeController* home) {
    int m = 0;
    for (LudoPlayer* t : home->All_player)
        if (t->movement_able) m = t->MovementStep;
    return m;
}

int LudoMatchController::checkPlayerMovementNotHome(const LudoHomeController* home, int position) {
    int n = 0;
    for (LudoPlayer* t : home->All_player)
        n += t->movement_able && t->MovementStep == position && !t->roundCompleted;
    return n;
}

// If the movable tokens all stand on one position the choice makes no difference, and the home
// moves by itself. Two at 12 give count 2 and same 2; with a third at 30, m is 30, same is 1, and
// the rings ask the player to choose. With none movable, 0 equals 0 and MOVE_Player is called too.
void LudoMatchController::DecidePlayerMovemnt(LudoHomeController* home) {
    int count = ReturnPossiblePlayer(home);
    int m = GetMovementIndex(home);
    int same = checkPlayerMovementNotHome(home, m);
    home->movemnt_type = MovementType::Move;
    if (count == same)
        home->MOVE_Player();
    else
        OnSetPlayerRing(true);
}

void LudoMatchController::showTokenAimation(bool on) {
    setTurnAnimation.Raise(on);
}

void LudoMatchController::REceiveMovePlayer(int32_t seat, int32_t tokenNumber,
                                            const messages::MoveToken&) {
    // The choice is over once a move arrives, so the rings go off even if the token is not found.
    OnSetPlayerRing(false);
    if (LudoPlayer* t = ReceivePASSHomePlayer(HomeOfSeat(seat), tokenNumber)) t->StartMoveAnim();
}

void LudoMatchController::SetkillLogic() {
    GameManager* gm = GameManager::Inst;
    if (!gm) return;
    // The two lists are read in pairs, seat and token number, and the shorter one sets the end.
    for (size_t i = 0; i < killplayerid.size() && i < killtokenindex.size(); ++i) {
        int32_t number = killtokenindex[i];
        for (LudoHomeController* h : Homes()) {
            if (gm->getSeatIndexFromHomePlayerTokenColor(h->tokeColor) != killplayerid[i]) continue;
            // Token numbers count from 1, so number 2 is All_player[1]; this relies on the list
            // being in token order. CanKill's KILL_Kukari_Index counts from 0 instead.
            if (number < 1 || number > static_cast<int32_t>(h->All_player.size())) continue;
            LudoPlayer* victim = h->All_player[number - 1];
            // A token at 0 is already home and has no way to walk back.
            if (victim->MovementStep > 0) victim->StarGoAnim();
        }
    }
}

void LudoMatchController::updateScore(int32_t seat, const std::string& score) {
    GameManager* gm = GameManager::Inst;
    Players* panel = gm ? gm->GetPlayerSetIndex(seat) : nullptr;
    if (!panel) return;
    for (LudoHomeController* h : Homes())
        if (h->tokeColor == panel->tokenColor && h->score) h->score->text = score;
}

void LudoMatchController::SetBoardDataWhenTimeStart(const std::vector<TokenSteps>& seats) {
    for (const TokenSteps& s : seats) PlaceSeat(s.si, s.steps, false);
}

void LudoMatchController::resetBoardTokenCurrentPosition(const std::vector<TokenSteps>& seats) {
    // Tokens already at the given step are left alone here, while SetBoardDataWhenTimeStart places
    // each one anew.
    for (const TokenSteps& s : seats) PlaceSeat(s.si, s.steps, true);
}

bool LudoMatchController::checkPlayerInListOrNot(const std::vector<TokenSteps>& seats) const {
    if (!GS::Inst) return false;
    for (const TokenSteps& s : seats)
        if (s.si == GS::Inst->userinfo.Player_Seat) return true;
    return false;
}

void LudoMatchController::PlaceSeat(int32_t seat, const std::vector<int32_t>& steps,
                                    bool onlyChanged) {
    LudoHomeController* home = HomeOfSeat(seat);
    if (!home) return;
    for (size_t k = 0; k < steps.size(); ++k) {
        // steps[k] belongs to token k + 1: {0, 14, 0, 0} puts token 2 at 14. Entries without a
        // token are skipped.
        LudoPlayer* t = ReceivePASSHomePlayer(home, static_cast<int32_t>(k + 1));
        if (!t) continue;
        if (onlyChanged && t->MovementStep == steps[k]) continue;
        t->SetPlayerPosition(steps[k]);
    }
}

void LudoMatchController::setPositionOfPlayer() {
    OnSetPlayerSize();
}

void LudoMatchController::SETUP_Player() {
    gamePlaystep = GamePlay::None;
}

void LudoMatchController::DestroyToken(LudoPlayer* token) {
    // Taken off the list before the node goes, because CanKill follows each pointer in it. The
    // home's own list is left to the caller.
    if (GameManager* gm = GameManager::Inst) std::erase(gm->ALLKUKARIS, token);
    token->node()->Destroy();
}

void LudoMatchController::RemovePlayerWhenDisconnect(int32_t seat) {
    LudoHomeController* home = HomeOfSeat(seat);
    if (!home) return;
    if (home->score) home->score->text = "00";
    home->DisableplayerProfile();
    std::vector<LudoPlayer*> tokens = home->All_player;
    // All tokens leave their cells before the first is destroyed, since a cell lays out its
    // remaining tokens on each removal and those must still exist.
    for (LudoPlayer* t : tokens) OnRemove_Player(t);
    for (LudoPlayer* t : tokens) DestroyToken(t);
    home->All_player = {};
}

void LudoMatchController::removeAllHomeControllerPlayer() {
    for (LudoHomeController* h : Homes()) {
        std::vector<LudoPlayer*> tokens = h->All_player;
        for (LudoPlayer* t : tokens) OnRemove_Player(t);
        for (LudoPlayer* t : tokens) DestroyToken(t);
        h->All_player = {};
    }
    // Empties the list outright, so a token that belonged to no home is dropped as well.
    if (GameManager* gm = GameManager::Inst) gm->ALLKUKARIS = {};
}

LudoHomeController* LudoMatchController::ReceivePASSPlayer(const std::string& color) const {
    LudoHomeController* found = nullptr;
    for (LudoHomeController* h : Homes())
        if (h->tokeColor == color) found = h;
    return found;
}

// Searches by the token's own number, not its place in the list, and accepts a null home so that
// the result of HomeOfSeat can be passed straight in.
LudoPlayer* LudoMatchController::ReceivePASSHomePlayer(LudoHomeController* home,
                                                       int32_t tokenNumber) const {
    if (!home) return nullptr;
    LudoPlayer* found = nullptr;
    for (LudoPlayer* t : home->All_player)
        if (t->playerno == tokenNumber) found = t;
    return found;
}

}  // namespace client
