/*
 * Puts a table into a wanted state by calling the game's controllers directly. The constructor
 * makes the settings and the archive current and loads the table screen; SeatFour then fills the
 * seats, and StartTurn, Place, Roll and Move work on that table. They reach it through the Inst
 * pointers, so a screen must be loaded first. The constructor, SeatFour and StartTurn end with one
 * frame, while Place, Roll and Move leave the stepping to the caller.
 */
#include "table_scene.h"

#include <unistd.h>

#include "client/core/gs.h"
#include "client/core/load_asset_bundle.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "client/table/table_screen.h"
#include "engine/log.h"
#include "engine/node.h"

namespace client::bench {

TableScene::TableScene() {
    engine::log::SetConsole(false);
    // The process id keeps programs running side by side apart. Scenes of one process share the
    // path, so they must live one after another.
    dir_ = std::filesystem::temp_directory_path() / ("table_scene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
    engine::Settings::SetCurrent(settings_.get());
    settings_->SetInt("SOUND", 1);
    settings_->SetInt("VIBRATE", 0);
    archive_ =
        engine::AssetArchive::Open((std::filesystem::path(LoadAssetBundle::ReadOnlyDataFolder()) /
                                    "AssetBundles" / "ludoassetbundle")
                                       .string());
    engine::AssetArchive::SetCurrent(archive_.get());
    world_ = std::make_unique<engine::World>();
    CreateGlobalState(*world_);
    RegisterTableScreens(*world_);
    world_->LoadScreenNow("LudoPlay");
    Step();
}

TableScene::~TableScene() {
    // The world goes first, while the settings and the archive are still current for whatever its
    // objects do on the way out. Each of those two is then unset before it is freed, so that no
    // current pointer dangles.
    world_.reset();
    engine::AssetArchive::SetCurrent(nullptr);
    archive_.reset();
    engine::Settings::SetCurrent(nullptr);
    settings_.reset();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void TableScene::Step(int frames) {
    // Fixed steps make the outcome independent of the machine's speed: StepSeconds(0.45) is 27
    // frames however long they take to compute.
    for (int i = 0; i < frames; ++i) world_->Step(1.0 / 60);
}

void TableScene::SeatFour(int ownSeat) {
    GS& gs = *GS::Inst;
    GameManager* gm = GameManager::Inst;
    LudoMatchController* mc = LudoMatchController::Inst;
    gs.userinfo.Player_Seat = ownSeat;
    gs.userinfo.ID = "me";
    gs.gameType = GS::GameType::ONLINE;
    gs.bootData.bootValue = 500;
    gs.gameinfo.maxPlayer = std::to_string(4);
    gs.gameinfo.winScoreValue = std::to_string(60);
    mc->removeAllHomeControllerPlayer();
    // The loop below appends to this list; without the clear a second seating would leave eight
    // entries.
    gm->ActivePlayerList.clear();
    gm->SetPlayerSeatIndex(ownSeat);
    static const char* names[4] = {"You", "Riya", "Gopal", "Yash"};
    for (int s = 0; s < 4; ++s) {
        Players* p = gm->GetPlayerSetIndex(s);
        p->node()->scale = {1, 1, 1};
        p->status = "play";
        p->diceObject->scale = {1, 1, 1};
        // Names go round from the own seat: with ownSeat 2, seat 2 gets index 0, seat 3 gets 1 and
        // seat 0 gets (0 - 2 + 4) % 4 = 2. The 4 keeps the index from going negative.
        if (p->playerName) p->playerName->text = names[(s - ownSeat + 4) % 4];
        gm->ActivePlayerList.push_back(p);
        p->GeneRatePlayer();
        mc->updateScore(s, "0");
    }
    mc->SETUP_Player();
    gm->updateWinPrizeTargetPoints();
    gm->updateDicePowerCounter(3, 2, 1, 0);
    Step();
}

void TableScene::StartTurn(int seat, int seconds) {
    GS& gs = *GS::Inst;
    LudoMatchController* mc = LudoMatchController::Inst;
    GameManager* gm = GameManager::Inst;
    mc->RESET_turn();
    mc->ActivePlayer = seat;
    gs.TturnSeconds = seconds;
    mc->timerstart = 0;
    mc->PlayerTurnStart(seat);
    mc->WhenTimerStarted(0, seat);
    Players* p = gm->GetPlayerSetIndex(seat);
    p->updateReloadDice();
    if (gm->diceCases) gm->diceCases->scale = {1, 1, 1};
    // Only the own seat's dice is opened to input.
    if (seat == gs.userinfo.Player_Seat) {
        mc->gamePlaystep = GamePlay::RollDice;
        p->dice()->myTurn = true;
        p->Dice->interactable = true;
        if (auto* a = p->diceAnimation()) {
            a->SetEnabled(true);
            a->Play("Idle");
        }
        if (p->innerBg && p->innerBg->node()->ChildCount() > 0)
            if (auto* glow = p->innerBg->node()->Child(0)->GetComponent<engine::Image>())
                glow->SetEnabled(true);
    }
    Step();
}

void TableScene::Place(const std::vector<std::vector<int>>& positions) {
    std::vector<TokenSteps> seats;
    // The place in the outer list is the seat number, so a shorter list leaves out the last seats.
    for (size_t s = 0; s < positions.size(); ++s)
        seats.push_back({static_cast<int32_t>(s), {positions[s].begin(), positions[s].end()}});
    LudoMatchController::Inst->SetBoardDataWhenTimeStart(seats);
    LudoMatchController::Inst->setPositionOfPlayer();
}

void TableScene::Roll(int seat, int value) {
    LudoMatchController* mc = LudoMatchController::Inst;
    // ReceiveRollDice is given neither value nor seat, so both are set before it.
    mc->dicenumber = value;
    mc->ActivePlayer = seat;
    GameManager::Inst->GetPlayerSetIndex(seat)->dice()->ReceiveRollDice(false);
}

void TableScene::Move(int seat, int kukari, int dice, int victimSeat, int victimKukari) {
    LudoMatchController* mc = LudoMatchController::Inst;
    mc->RESET_turn();
    mc->LastDiceNumber = dice;
    // Callers count tokens from 0, the controller from 1: kukari 0 goes in as 1, and the victim's
    // index likewise.
    mc->REceiveMovePlayer(seat, kukari + 1, messages::MoveToken{});
    mc->showTokenAimation(false);
    if (victimSeat >= 0) {
        mc->killplayerid = {victimSeat};
        mc->killtokenindex = {victimKukari + 1};
        mc->movement_property = MovementProperty::Kill;
        mc->KillingToken = true;
    }
}

}  // namespace client::bench
