// One frame of the scheduler and the tween manager under a busy table's load: 2,000 live
// routines (waiting on game seconds, real seconds, next frame and predicates) and 500 tweens;
// and the destruction of many nodes that have tweens, routines and timers.

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "engine/node.h"
#include "engine/world.h"

namespace {

engine::Routine Ticker(int kind, int& counter) {
    for (;;) {
        ++counter;
        switch (kind % 4) {
            case 0:
                co_await engine::NextFrame();
                break;
            case 1:
                co_await engine::Seconds(0.025);
                break;
            case 2:
                co_await engine::RealSeconds(0.1);
                break;
            default:
                co_await engine::Until([&counter] { return (counter & 1) == 0; });
                break;
        }
    }
}

void BM_SchedulerAndTweensFrame(benchmark::State& state) {
    engine::World world;
    int counter = 0;
    for (int i = 0; i < 2000; ++i) world.scheduler().Start(Ticker(i, counter));
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 500; ++i) nodes.push_back(world.screenRoot().AddChild("n"));
    auto restart = [&](int i) {
        engine::Node* n = nodes[i];
        switch (i % 4) {
            case 0:
                world.tweens().Move(n, {float(i % 30), 5, 0}, 0.5, engine::Ease::InOutSine);
                break;
            case 1:
                world.tweens().Scale(n, {1.2f, 1.2f, 1}, 0.3, engine::Ease::Spring);
                break;
            case 2:
                world.tweens().Fade(n, 0.5f, 0.4, engine::Ease::OutBack);
                break;
            default:
                world.tweens().MovePath(n, {{0, 0, 0}, {3, 4, 0}, {8, 1, 0}}, 0.9,
                                        engine::Ease::OutExpo);
        }
    };
    for (int i = 0; i < 500; ++i) restart(i);
    int frame = 0;
    for (auto _ : state) {
        world.Step(1.0 / 60);
        // Keep 500 tweens alive: restart the ones of this frame's slice.
        for (int i = frame % 10; i < 500; i += 10) restart(i);
        ++frame;
    }
    state.counters["tweens"] = static_cast<double>(world.tweens().Count());
    state.counters["routines"] = static_cast<double>(world.scheduler().RunningRoutines());
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SchedulerAndTweensFrame)->Unit(benchmark::kMicrosecond);

engine::Routine Waiter() {
    for (;;) co_await engine::Seconds(10);
}

// Destroying a screen of N nodes, each with a running tween, a routine and a timer, and as many
// nodes of another screen part that keep theirs: the cost grows in step with N (a flood of
// server messages once left ~28,000 nodes to destroy at one screen switch).
void BM_DestroyNodesWithTweensAndRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::optional<engine::World> world;
    engine::Node* going = nullptr;
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.reset();  // the last round's world goes outside the measured time
        world.emplace();
        engine::Node* keep = world->screenRoot().AddChild("keep");
        going = world->screenRoot().AddChild("going");
        for (engine::Node* parent : {keep, going})
            for (int i = 0; i < n; ++i) {
                engine::Node* node = parent->AddChild("n");
                world->tweens().Move(node, {1, 2, 0}, 5);
                world->scheduler().Start(Waiter(), node);
                world->scheduler().Every(
                    1, [] {}, 1, node);
            }
        world->Step(1.0 / 60);
        state.ResumeTiming();
        for (auto& child : going->children()) child->Destroy();
        world->Step(1.0 / 60);
        left = world->tweens().Count();
    }
    state.counters["tweens left"] = static_cast<double>(left);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DestroyNodesWithTweensAndRoutines)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 15)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
