// The cost of a table-sized frame: building the draw list, drawing it with the software renderer
// (the slowest back end), and an idle frame that changes nothing.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/display.h"
#include "engine/draw_list.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace {

using namespace engine;

// A board of 225 cells, 16 tokens, 4 seat panels with texts, a timer fill: about 300 widgets.
void BuildTable(World& w) {
    Node* board = w.screenRoot().AddChild("Board");
    auto* bc = board->AddComponent<Canvas>();
    // Cells stand 2 units apart, so 15 of them span about 30 units, or 1080 pixels at this scale.
    bc->worldSpace = true;
    bc->pixelsPerUnit = 36;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            Node* cell = board->AddChild("Cell" + std::to_string(y * 15 + x));
            // Centres run from -14 to 14 on both axes, which centres the board on its node; the
            // 1.9 size below leaves a 0.1 gap between neighbours.
            cell->position = {x * 2.0f - 14, y * 2.0f - 14, 0};
            auto* img = cell->AddComponent<Image>();
            img->size = {1.9f, 1.9f};
            img->color = (x + y) % 2 ? Color::Hex("#f4f4f4") : Color::Hex("#e94b3c");
        }
    for (int t = 0; t < 16; ++t) {
        std::string name = "T";
        name += std::to_string(t);
        Node* tok = board->AddChild(name);
        // All tokens share the row y = -10, from x = -12 to 10.5; at 1.6 wide and 1.5 apart,
        // neighbours overlap slightly.
        tok->position = {t * 1.5f - 12, -10, 0};
        tok->order = 5;
        tok->AddComponent<Image>()->size = {1.6f, 1.6f};
        tok->AddComponent<Tappable>();
    }
    Node* ui = w.screenRoot().AddChild("Canvas");
    ui->AddComponent<Canvas>();
    for (int p = 0; p < 4; ++p) {
        Node* panel = ui->AddChild("Player" + std::to_string(p + 1));
        // One panel per corner: p = 0 gives (-350, -750), p = 3 gives (350, 750).
        panel->position = {p % 2 ? 350.0f : -350.0f, p < 2 ? -750.0f : 750.0f, 0};
        panel->AddComponent<Image>()->size = {320, 200};
        auto* name = panel->AddChild("Name")->AddComponent<Text>();
        name->text = "Player " + std::to_string(p + 1);
        auto* coins = panel->AddChild("Coins")->AddComponent<Text>();
        coins->text = "₹ 1,000";
        auto* fill = panel->AddChild("timerFill")->AddComponent<Image>();
        fill->radialFill = true;
        fill->fillAmount = 0.6f;
    }
}

void BM_BuildDrawList(benchmark::State& state) {
    World w;
    BuildTable(w);
    // Nothing changes the world between rounds, so each one builds from the same tree;
    // DoNotOptimize keeps the unused result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(BuildDrawList(w));
}
BENCHMARK(BM_BuildDrawList);

void BM_DrawChangedFrame(benchmark::State& state) {
    World w;
    BuildTable(w);
    auto d = CreateOffscreenDisplay(w, {LUDO_BENCH_DATA_DIR, 540, 960, "bench"});
    // Looked up once, outside the timed loop; relies on BuildTable naming its first token "T0".
    Node* tok = w.FindNode("T0");
    float x = 0;
    for (auto _ : state) {
        tok->position.x = (x += 0.01f);  // a token moving: every frame differs
        d->Render();
    }
    state.counters["drawn"] = double(d->framesDrawn());
}
BENCHMARK(BM_DrawChangedFrame)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
    World w;
    BuildTable(w);
    auto d = CreateOffscreenDisplay(w, {LUDO_BENCH_DATA_DIR, 540, 960, "bench"});
    // The first frame is rendered untimed, so the loop measures only repeats of an unchanged
    // world.
    d->Render();
    for (auto _ : state) d->Render();
    // Read after the loop, so the total covers the untimed render as well.
    state.counters["drawn"] = double(d->framesDrawn());
}
BENCHMARK(BM_IdleFrame);

}  // namespace

BENCHMARK_MAIN();
