// One frame of the scheduler and the tween manager under a busy table's load: 2,000 live
// routines (waiting on game seconds, real seconds, next frame and predicates) and 500 tweens.

#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
