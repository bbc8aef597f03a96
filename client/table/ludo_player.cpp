/*
 * Moves one token along its colour's path: a tap goes to the server as a request, and the
 * animations show the moves and captures that come back. MovementStep holds the position: 1 to 57
 * are cells, 0 and -1 lie off the path. StartMoveAnim plans the end of a move before MoveAnimation
 * runs it, so FinishMoveNow can stop the routine part way and still put the token where it was
 * going. Walks back do the same through walkFrom_. A move that ends either way passes through
 * CompleteMove, which runs a pending capture.
 */
#include "client/table/ludo_player.h"

#include <algorithm>

#include "client/core/gs.h"
#include "client/services/sound_manager.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_board_controller.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/table_services.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "rules/pace.h"

namespace client {

namespace {

using engine::Vec3;

// The pace of the token animations is the game's (rules/pace.json): a hop takes rules::pace::kHop
// at any frame rate, the walk back after a capture kWalkBackCell a cell; the local table host and
// the server wait that long after a move before the next turn (server/README.md, "Pacing";
// bench/table/move_pace.cpp measures them). The turn-start correction places tokens at once.
constexpr float kSwellScale = 1.5f;  // a hopping token's size at the top of its hop
constexpr float kSwellShare = 0.6f;  // the share of a hop spent growing to it

float FrameTime() {
    auto* w = engine::World::Current();
    return w ? static_cast<float>(w->clock().deltaTime) : 0.0f;
}

}  // namespace

void LudoPlayer::Awake() {
    if (engine::Node* n = world().FindNode("MC")) mc = n->GetComponent<LudoMatchController>();
    if (engine::Node* pic = node()->Find("Player_image")) {
        Player_image = pic->GetComponent<engine::Image>();
        pulse = pic->GetComponent<engine::AnimationPlayer>();
    }
    ring = node()->Find("Ring");
}

void LudoPlayer::OnEnable() {
    Subscribe();
}

void LudoPlayer::OnDisable() {
    Unsubscribe();
}

void LudoPlayer::OnDestroy() {
    Unsubscribe();
    LudoMatchController::Forget_Token.Raise(this);
    // A token destroyed in mid-move does not reach CompleteMove, so the shared flag is lowered
    // here; otherwise it would stay up with no move running.
    if (GS::Inst && moving_) GS::Inst->isMUKAnimation = false;
}

// The callbacks capture this, so the subscriptions must end before the token does. subscribed_
// lets OnDisable and OnDestroy both unsubscribe without using the ids twice.
void LudoPlayer::Subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    ringId_ = LudoMatchController::SetPlayerRing.Subscribe(
        [this](bool on) { SetPlayerRingAnimation(on); });
    turnId_ = LudoMatchController::setTurnAnimation.Subscribe(
        [this](bool on) { SetPlayerTurnAnimation(on); });
}

void LudoPlayer::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    LudoMatchController::SetPlayerRing.Unsubscribe(ringId_);
    LudoMatchController::setTurnAnimation.Unsubscribe(turnId_);
}

const std::string& LudoPlayer::tokenColor() const {
    static const std::string none;
    return playerHome ? playerHome->tokeColor : none;
}

// Positions count from 1 and the list from 0: position 1 is way_Point[0] and 57 is way_Point[56].
// Steps 0 and -1 give null, which tells callers that the token has no path cell.
LudoBoxProperty* LudoPlayer::CellAt(int position) const {
    if (!playerHome || position < 1 || position > static_cast<int>(playerHome->way_Point.size()))
        return nullptr;
    return playerHome->way_Point[position - 1];
}

void LudoPlayer::ClickOnPlayer(const std::string& /*text*/) {
    GS* gs = GS::Inst;
    if (!gs || !mc || !playerHome) return;
    if (!(gs->runningSecond > 0.015f) || playerHome->movemnt_type != MovementType::Move ||
        !movement_able || mc->gamePlaystep != GamePlay::PlayerMovement || gs->IsThirdSix)
        return;
    // Leaving PlayerMovement before the request goes out makes a second tap fail the check above,
    // so the same move is not asked for twice.
    mc->gamePlaystep = GamePlay::PassTurn;
    GameManager* gm = GameManager::Inst;
    if (gm && gm->CanKill(this)) {
        engine::log::Info("Click Token -- Send K_MUK --:: {} --:: Kill Token Available--:: ",
                          playerno);
        table_services::SEND_MUK_WITH_KILL(playerno, true, gm->KillDataAll);
    } else {
        engine::log::Info("Click Token -- Send MUK --:: {} --:: NOt Kill Token --:: ", playerno);
        table_services::SEND_MUK(playerno, false);
    }
}

void LudoPlayer::StartMoveAnim() {
    GS* gs = GS::Inst;
    if (!gs || !mc) return;
    // One move at a time: one still running lands first, with its capture, so that this move
    // starts from the board the server had when it made it.
    mc->FinishRunningMoves();
    // Read after the running moves have landed, as they can change MovementStep. A token on 0 that
    // has not completed its round takes a single hop whatever the die shows; otherwise it takes
    // LastDiceNumber hops.
    movestepNo = (MovementStep != 0 || roundCompleted) ? mc->LastDiceNumber : 1;
    gs->moveMentAnim = {};
    // While isMUKReceive is up no animation starts; the shared handle is already cleared, so it
    // does not keep an old move.
    if (gs->isMUKReceive) return;
    PlanMove();
    moveRoutine_ = StartRoutine(MoveAnimation());
    gs->moveMentAnim = moveRoutine_;
}

// Follows the same branches as MoveAnimation, so a change to the hop rules there must be made here
// too. From -1 with 6 hops, the first goes to 0 and the other five reach 5; from 55 with 2 hops it
// ends on 57. A missing next cell ends the move early in both.
void LudoPlayer::PlanMove() {
    int32_t s = MovementStep;
    bool round = roundCompleted;
    for (int hops = 0; hops < movestepNo; ++hops) {
        if (s == -1) {
            round = true;
            s = 0;
            continue;
        }
        round = false;
        if (s >= 57 || !CellAt(s + 1)) break;
        if (++s == 57) break;
    }
    moveEnd_ = s;
    moveEndRound_ = round;
}

void LudoPlayer::LandOn(LudoBoxProperty* cell) {
    LudoMatchController::OnRemove_Player_Rejoin(this);
    const Vec3 p = cell->BoardPosition();
    node()->position = p;
    world().tweens().Move(node(), p, 0);
    cell->PlayerADD(this);
    cell->SetAllPlayerPosition();
}

// Ends the move in the state PlanMove worked out. The routine and the tweens stop before anything
// is set, or they could move the token again afterwards. MovementStep may be part way, so it is
// overwritten and not advanced.
void LudoPlayer::FinishMoveNow() {
    if (!moving_) return;
    moveRoutine_.Stop();
    moveRoutine_ = {};
    world().tweens().StopTarget(node());
    node()->scale = keptScale_;
    MovementStep = moveEnd_;
    roundCompleted = moveEndRound_;
    if (LudoBoxProperty* cell = CellAt(MovementStep)) {
        LandOn(cell);
    } else {
        // Without a path cell at the end step the token still has to leave the cells' lists. On
        // step 0 it goes to the home's anchor, the spot that the hop from -1 aims at.
        LudoMatchController::OnRemove_Player_Rejoin(this);
        if (MovementStep == 0 && playerHome->HomeAdventure)
            if (engine::Node* anchor = playerHome->HomeAdventure->Child(0))
                node()->position = PointInFrame(anchor, node()->parent());
    }
    CompleteMove();
}

// Goes by walkFrom_ because GoHomeAnimation has already changed MovementStep: a walk from -1 sets
// it to 0 at once, yet counts as walking for one more frame. Starts below -1 are left in place.
void LudoPlayer::FinishWalkBackNow() {
    if (!walking_) return;
    walkRoutine_.Stop();
    walkRoutine_ = {};
    walking_ = false;
    world().tweens().StopTarget(node());
    node()->scale = {1, 1, 1};
    if (walkFrom_ == -1) {
        MovementStep = 0;
        size_t spot = static_cast<size_t>(playerno - 1);
        if (spot < playerHome->home_point.size()) LandOn(playerHome->home_point[spot]);
    } else if (walkFrom_ >= 0) {
        MovementStep = 1;
        if (LudoBoxProperty* first = CellAt(1)) LandOn(first);
    }
}

// moving_ drops first, so a FinishMoveNow reached from the capture would return at once and not
// complete the move twice. KillingToken is lowered after the capture, so one capture is played
// once.
void LudoPlayer::CompleteMove() {
    moving_ = false;
    if (GS::Inst) GS::Inst->isMUKAnimation = false;
    if (mc && mc->KillingToken) {
        mc->SetkillLogic();
        mc->KillingToken = false;
    }
}

// Runs up to movestepNo hops, each raising MovementStep by one. mc is used without a test further
// down, because StartMoveAnim does not start this routine without it.
engine::Routine LudoPlayer::MoveAnimation() {
    if (GS::Inst) GS::Inst->isMUKAnimation = true;
    moving_ = true;
    LudoMatchController::OnRemove_Player(this);
    int hops = 0;
    keptScale_ = node()->scale;
    const Vec3 keptScale = keptScale_;
    bool finished = false;
    engine::Node* n = node();
    world().tweens().StopTarget(n);
    while (hops < movestepNo && !finished) {
        Vec3 target;
        if (MovementStep == -1) {
            roundCompleted = true;
            engine::Node* anchor =
                playerHome->HomeAdventure ? playerHome->HomeAdventure->Child(0) : nullptr;
            target = anchor ? PointInFrame(anchor, n->parent()) : n->position;
        } else {
            roundCompleted = false;
            if (MovementStep >= 57) {
                LudoBoxProperty* last = CellAt(57);
                if (last) {
                    co_await FinishLineAnimation(last->BoardPosition());
                    last->PlayerADD(this);
                    last->SetAllPlayerPosition();
                }
                break;
            }
            LudoBoxProperty* next = CellAt(MovementStep + 1);
            if (!next) break;
            target = next->box_type == BoxType::HomeAdventure ? next->AnchorPosition(0)
                                                              : next->BoardPosition();
        }
        // One hop, in kHop of game time whatever the frame rate: the token swells on its way
        // and lands on the next cell.
        const Vec3 from = n->position;
        const Vec3 start = n->scale;
        const bool swell = MovementStep != 0;
        const Vec3 top{kSwellScale, kSwellScale, kSwellScale};
        SoundManager::Play(&SoundManager::MoveToken);
        for (double t = 0; t < rules::pace::kHop;) {
            co_await engine::NextFrame();
            t += FrameTime();
            const float k = engine::Clamp01(static_cast<float>(t / rules::pace::kHop));
            n->position = Vec3::Lerp(from, target, engine::Evaluate(engine::Ease::OutQuad, k));
            // Starting from scale 1, k = 0.3 is half way up and gives 1.25, k = 0.6 gives 1.5, and
            // k = 0.8 is half way down, 1.25 again.
            if (swell)
                n->scale = k < kSwellShare ? Vec3::Lerp(start, top, k / kSwellShare)
                                           : Vec3::Lerp(top, Vec3::One(),
                                                        (k - kSwellShare) / (1 - kSwellShare));
        }
        n->position = target;
        ++hops;
        ++MovementStep;
        LudoBoxProperty* here = CellAt(MovementStep);
        if (MovementStep >= 1 && here && here->box_type != BoxType::HomeAdventure)
            here->FootPrintAnim(playerHome->FootPrintColor(), 0.4f);
        if (hops == movestepNo) {
            // The swell ends at scale 1, so the size from before the move is put back here, such
            // as the 1.2 set by SetPlayerRingAnimation.
            n->scale = keptScale;
            if (MovementStep >= 1 && here) {
                here->PlayerADD(this);
                if (!mc->KillingToken) here->SetAllPlayerPosition();
            }
        }
        if (MovementStep == 57) {
            if (auto* bc = LudoBoardController::Inst; bc && bc->DestinationBlast)
                bc->DestinationBlast->Play("BLAST");
            SoundManager::Play(&SoundManager::ReachHome);
            finished = true;
        }
    }
    if (MovementStep >= 1) {
        if (LudoBoxProperty* cell = CellAt(MovementStep); cell && cell->box_type == BoxType::Star)
            SoundManager::Play(&SoundManager::TokenSafe);
    }
    CompleteMove();
}

engine::Routine LudoPlayer::FinishLineAnimation(Vec3 target) {
    engine::Tweens& tw = world().tweens();
    co_await engine::Seconds(0.2);
    tw.Scale(node(), {1, 1, 1}, 0.1);
    tw.Move(node(), target, 0.5, engine::Ease::InOutSine);
    co_await engine::Seconds(0.2);
    tw.Scale(node(), {1, 1, 1}, 0.1);
    tw.StopAll();
}

// Places the token without an animation. A position outside 1 to 57 is still stored, but the token
// then only leaves the cells and keeps its place on screen. Unlike LandOn, this does not lay out
// the cell's tokens.
void LudoPlayer::SetPlayerPosition(int32_t position) {
    LudoMatchController::OnRemove_Player_Rejoin(this);
    MovementStep = position;
    if (position < 1 || position > 57) return;
    LudoBoxProperty* cell = CellAt(position);
    if (!cell) return;
    Vec3 p = cell->BoardPosition();
    node()->position = p;
    world().tweens().Move(node(), p, 0);
    cell->PlayerADD(this);
}

// A walk still running is finished first, so walkFrom_ records a settled position. It has to be
// stored before the routine starts changing MovementStep.
void LudoPlayer::StarGoAnim() {
    SoundManager::Play(&SoundManager::TokenKill);
    FinishWalkBackNow();
    walkFrom_ = MovementStep;
    walking_ = true;
    walkRoutine_ = StartRoutine(GoHomeAnimation());
}

// From -1 the token returns to its own home spot, picked by playerno counted from 1; from 0 or
// more it ends on path position 1; below -1 nothing moves.
engine::Routine LudoPlayer::GoHomeAnimation() {
    LudoMatchController::OnRemove_Player(this);
    engine::Node* n = node();
    world().tweens().StopTarget(n);
    if (MovementStep == -1) {
        MovementStep = 0;
        size_t spot = static_cast<size_t>(playerno - 1);
        if (spot < playerHome->home_point.size()) {
            LudoBoxProperty* home = playerHome->home_point[spot];
            n->position = home->BoardPosition();
            home->PlayerADD(this);
            home->SetAllPlayerPosition();
        }
        co_await engine::NextFrame();
        walking_ = false;
        co_return;
    }
    if (MovementStep < 0) {
        walking_ = false;
        co_return;
    }
    n->scale = {1, 1, 1};
    // Back along its own path to position 1, kWalkBackCell a cell, carried over from cell to
    // cell so the whole walk takes (position - 1) x kWalkBackCell at any frame rate.
    double left = 0;
    // From position 4 the aims are 3, 2 and 1. Time beyond a cell stays in left: if a cell took
    // 0.05 s and a frame 0.02 s, the third frame would reach 0.06 and the next cell would start
    // with 0.01. After a long frame the inner loop can be skipped, passing several cells at once.
    while (MovementStep > 1) {
        LudoBoxProperty* aim = CellAt(std::min(MovementStep, 57) - 1);
        if (!aim) break;
        const Vec3 from = n->position;
        const Vec3 target = aim->BoardPosition();
        while (left < rules::pace::kWalkBackCell) {
            const float k = static_cast<float>(left / rules::pace::kWalkBackCell);
            n->position = Vec3::Lerp(from, target, k);
            co_await engine::NextFrame();
            left += FrameTime();
        }
        left -= rules::pace::kWalkBackCell;
        n->position = target;
        MovementStep = std::min(MovementStep, 57) - 1;
    }
    MovementStep = 1;
    if (LudoBoxProperty* first = CellAt(1)) {
        n->position = first->BoardPosition();
        first->PlayerADD(this);
        first->SetAllPlayerPosition();
    }
    walking_ = false;
    co_await engine::NextFrame();
}

void LudoPlayer::SetPlayerRingAnimation(bool on) {
    if (!on || !movement_able || MovementStep < 1) return;
    if (LudoBoxProperty* cell = CellAt(MovementStep)) cell->SetLayer(this);
    node()->scale = {1.2f, 1.2f, 1.2f};
}

void LudoPlayer::SetPlayerTurnAnimation(bool on) {
    if (Player_image) Player_image->node()->position = {0, 0, 0};
    // Switching off also goes through for tokens that are not movable, so a pulse started earlier
    // stops even if movement_able has been cleared since.
    if (on && !movement_able) return;
    if (pulse) {
        if (on) {
            pulse->Play("Pulse");
        } else {
            pulse->Stop();
            pulse->node()->scale = {1, 1, 1};
        }
    }
    if (ring) ring->scale = on ? Vec3::One() : Vec3::Zero();
}

}  // namespace client
