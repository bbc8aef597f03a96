// One frame of the busiest table: sixteen tokens, a board-wide re-layout, four move animations
// and the entry-fee coins in flight; the game logic alone, and with the offscreen render.

#include <benchmark/benchmark.h>

#include "client/core/gs.h"
#include "client/core/load_asset_bundle.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "engine/display.h"
#include "engine/node.h"
#include "table_scene.h"

namespace {

using client::GS;
using client::LudoMatchController;

struct Busy {
    client::bench::TableScene scene;
    double sinceCoins = 0;
    Busy() {
        scene.SeatFour();
        // Stacks of two to four tokens, so that every re-layout restarts their tweens.
        scene.Place({{2, 5, 5, 30}, {3, 8, 20, 20}, {4, 4, 4, 10}, {5, 12, 30, 30}});
        scene.StartTurn(0, 3600);
        client::GameManager::Inst->setBootAnimation();
    }
    // Starts a move of four tokens each frame: a new move first lands the one still running (as a
    // new move event does in play), so every frame lands four moves and starts four.
    void KeepMoving() {
        static const char* movers[4] = {"B1", "R1", "G1", "Y1"};
        auto& w = scene.world();
        for (const char* name : movers) {
            auto* t = w.FindNode(name)->GetComponent<client::LudoPlayer>();
            if (t->IsMoving()) continue;
            if (t->MovementStep > 45) t->SetPlayerPosition(2);
            GS::Inst->moveMentAnim = {};
            LudoMatchController::Inst->LastDiceNumber = 6;
            t->StartMoveAnim();
        }
    }
    void Frame() {
        KeepMoving();
        sinceCoins += 1.0 / 60;
        if (sinceCoins > 3.0) {
            client::GameManager::Inst->setBootAnimation();
            sinceCoins = 0;
        }
        LudoMatchController::Inst->setPositionOfPlayer();  // every cell re-arranges
        scene.Step();
    }
};

void BM_TableFrameLogic(benchmark::State& state) {
    Busy busy;
    for (int i = 0; i < 30; ++i) busy.Frame();
    for (auto _ : state) busy.Frame();
    state.counters["tweens"] = static_cast<double>(busy.scene.world().tweens().Count());
    int moving = 0, coins = 0;
    for (const char* n : {"B1", "R1", "G1", "Y1"})
        moving += busy.scene.world().FindNode(n)->GetComponent<client::LudoPlayer>()->IsMoving();
    for (const auto& ch : busy.scene.world().FindNode("UI")->children())
        coins += ch->name() == "ChipsPrefab";
    state.counters["moving"] = moving;
    state.counters["coins"] = coins;
}
BENCHMARK(BM_TableFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_TableFrameWithOffscreenRender(benchmark::State& state) {
    Busy busy;
    engine::DisplayOptions opts;
    opts.dataDir = client::LoadAssetBundle::ReadOnlyDataFolder();
    opts.width = static_cast<int>(state.range(0));
    opts.height = static_cast<int>(state.range(1));
    auto display = engine::CreateOffscreenDisplay(busy.scene.world(), opts);
    if (!display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    for (int i = 0; i < 30; ++i) {
        busy.Frame();
        display->Render();
    }
    for (auto _ : state) {
        busy.Frame();
        display->Render();
    }
}
// The desktop window's default size, and the full portrait canvas.
BENCHMARK(BM_TableFrameWithOffscreenRender)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
