/*
 * Steps a World by hand in frames of 1/60 s and checks in which frame a waiting routine or timer
 * goes on. A test hands coroutines or callbacks to the world's scheduler, calls Step a counted
 * number of times, then reads counters or a list that they change through references. Start
 * already runs a routine up to its first wait, so expected counts include that run as well as the
 * steps. The last test asks the world how long it could sleep before something is due.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60;

// The coroutine frame stores the reference, not the int, so the counter has to live until the
// routine ends or is stopped.
Routine WaitGame(double s, int& hits) {
    co_await Seconds(s);
    ++hits;
}

Routine WaitReal(double s, int& hits) {
    co_await RealSeconds(s);
    ++hits;
}

TEST(Scheduler, GameSecondsFollowTheTimeScaleRealSecondsDoNot) {
    World w;
    w.clock().timeScale = 0.5;
    int game = 0, real = 0;
    w.scheduler().Start(WaitGame(1.0, game));
    w.scheduler().Start(WaitReal(1.0, real));
    for (int i = 0; i < 60; ++i) w.Step(kFrame);  // one real second, half a game second
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    // Game time is now 120 / 60 * 0.5 = 1 s, which ends the scaled wait.
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    EXPECT_EQ(game, 1);
}

TEST(Scheduler, WaitOfHalfASecondEndsOnItsThirtiethFrame) {
    World w;
    int hits = 0;
    w.scheduler().Start(WaitGame(0.5, hits));
    // 29 frames make about 0.483 s. The sum of thirty 1/60 steps is inexact in floating point, and
    // that rounding must not push the end to frame 31.
    for (int i = 0; i < 29; ++i) w.Step(kFrame);
    EXPECT_EQ(hits, 0);
    w.Step(kFrame);
    EXPECT_EQ(hits, 1);
}

Routine Steps(std::vector<int>& log) {
    log.push_back(1);  // runs at once, in Start
    co_await NextFrame();
    log.push_back(2);
    co_await Seconds(0);  // a zero wait still yields one frame
    log.push_back(3);
}

TEST(Scheduler, RoutineRunsToItsFirstWaitAtOnceThenOneStepPerFrame) {
    World w;
    std::vector<int> log;
    w.scheduler().Start(Steps(log));
    EXPECT_EQ(log, (std::vector<int>{1}));
    w.Step(kFrame);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    w.Step(kFrame);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.scheduler().RunningRoutines(), 0u);
}

Routine Inner(std::vector<int>& log) {
    log.push_back(10);
    co_await Seconds(0.1);
    log.push_back(11);
}

Routine Outer(std::vector<int>& log, bool& flag) {
    // Inner's first part runs inside Start as well, so 10 is logged before any frame.
    co_await Inner(log);
    log.push_back(20);
    co_await Until([&] { return flag; });
    log.push_back(21);
}

TEST(Scheduler, AwaitedRoutineFinishesBeforeTheCallerGoesOnAndUntilWaitsForItsPredicate) {
    World w;
    std::vector<int> log;
    bool flag = false;
    auto h = w.scheduler().Start(Outer(log, flag));
    // Six frames make the 0.1 s of Inner. 11 and 20 appear in the same step: the caller goes on
    // without losing a frame.
    for (int i = 0; i < 6; ++i) w.Step(kFrame);
    EXPECT_EQ(log, (std::vector<int>{10, 11, 20}));
    w.Step(kFrame);
    EXPECT_TRUE(h.IsRunning());
    flag = true;
    w.Step(kFrame);
    EXPECT_EQ(log, (std::vector<int>{10, 11, 20, 21}));
    EXPECT_FALSE(h.IsRunning());
}

// Counts before it waits: one tick in Start, then one per resume. It has no end of its own, so a
// stop has to come from outside.
Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

// Takes the handle by reference because Start returns it only after the first part has run. The
// first wait gives the test time to assign it.
Routine StopsItself(RoutineHandle& self, int& after) {
    co_await NextFrame();
    // Stop returns like any call, so the body runs on to the next wait and is not resumed from
    // there.
    self.Stop();
    co_await NextFrame();
    ++after;  // never reached
}

TEST(Scheduler, StopEndsARoutineAlsoFromInsideIt) {
    World w;
    int ticks = 0, after = 0;
    auto h = w.scheduler().Start(Forever(ticks));
    w.Step(kFrame);
    h.Stop();
    w.Step(kFrame);
    w.Step(kFrame);
    // One tick in Start and one in the first step; the two steps after Stop add none.
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(h.IsRunning());

    RoutineHandle self;
    self = w.scheduler().Start(StopsItself(self, after));
    for (int i = 0; i < 4; ++i) w.Step(kFrame);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(w.scheduler().RunningRoutines(), 0u);
}

class Ticker : public Component {
  public:
    int* ticks = nullptr;
    void Start() override { StartRoutine(Forever(*ticks)); }
};

TEST(Scheduler, RoutinesOfADestroyedNodeStop) {
    World w;
    int ticks = 0;
    Node* n = w.screenRoot().AddChild("ticker");
    // Start of the component dereferences ticks, and it runs in the first Step, so the pointer
    // must be set before that.
    n->AddComponent<Ticker>()->ticks = &ticks;
    w.Step(kFrame);  // Start: first tick
    w.Step(kFrame);
    // One tick per step: a routine begun in the component's Start is not resumed again in that
    // same frame.
    EXPECT_EQ(ticks, 2);
    n->Destroy();
    w.Step(kFrame);  // still resumed in the frame the destroy was asked
    int atDestroy = ticks;
    w.Step(kFrame);
    w.Step(kFrame);
    EXPECT_EQ(ticks, atDestroy);
    EXPECT_EQ(w.scheduler().RunningRoutines(), 0u);
}

Routine Throws() {
    // The wait moves the throw out of Start and into Step, where the scheduler resumes the
    // routine.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST(Scheduler, AFailingRoutineEndsAloneAndIsLogged) {
    World w;
    int ticks = 0;
    w.scheduler().Start(Throws());
    w.scheduler().Start(Forever(ticks));
    w.Step(kFrame);
    w.Step(kFrame);
    // 1 in Start plus 2 steps. The throw falls in the first step and must not cost the other
    // routine its turn.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(w.scheduler().RunningRoutines(), 1u);
    EXPECT_TRUE(log::Contains(log::Level::Error, "boom"));
}

TEST(Scheduler, TimersFireAfterTheirDelayThenEveryIntervalUntilStopped) {
    World w;
    std::vector<double> at;
    // The third argument delays the first call, here to 0.5 s; the interval counts from there.
    auto t = w.scheduler().Every(
        1.0, [&] { at.push_back(w.clock().time); }, 0.5);
    int immediate = 0;
    w.scheduler().Every(1.0, [&] { ++immediate; });
    for (int i = 0; i < 150; ++i) w.Step(kFrame);  // 2.5 s
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 0.5, kFrame);
    EXPECT_NEAR(at[1], 1.5, kFrame);
    EXPECT_NEAR(at[2], 2.5, kFrame);
    EXPECT_EQ(immediate, 3);  // at 0, 1 and 2 s
    t.Stop();
    for (int i = 0; i < 120; ++i) w.Step(kFrame);
    EXPECT_EQ(at.size(), 3u);
    // 270 frames make 4.5 s, so the calls at 3 and 4 s have been added. Stopping one timer leaves
    // the other running.
    EXPECT_EQ(immediate, 5);
}

Routine WaitFrame(int& hits) {
    co_await NextFrame();
    ++hits;
}

Routine WaitFlag(const bool& flag, int& hits) {
    co_await Until([&flag] { return flag; });
    ++hits;
}

// What the idle frame loop sleeps towards: the soonest wait in real seconds, none at all while
// something is checked every frame.
TEST(Scheduler, SecondsUntilDueIsTheSoonestWaitInRealSeconds) {
    World w;
    int hits = 0;
    bool flag = false;
    // With nothing waiting the answer is infinity, not zero, which would mean due now.
    EXPECT_TRUE(std::isinf(w.SecondsUntilDue()));
    w.clock().timeScale = 0.5;
    w.scheduler().Start(WaitGame(1.0, hits));  // two real seconds at half speed
    EXPECT_NEAR(w.SecondsUntilDue(), 2.0, 1e-9);
    w.scheduler().Start(WaitReal(1.5, hits));
    EXPECT_NEAR(w.SecondsUntilDue(), 1.5, 1e-9);
    // The last argument makes the timer count real seconds: at half speed a game-time delay of
    // 0.25 would be 0.5 s away.
    TimerHandle timer = w.scheduler().Every(
        1, [] {}, 0.25, nullptr, true);
    EXPECT_NEAR(w.SecondsUntilDue(), 0.25, 1e-9);
    timer.Stop();
    EXPECT_NEAR(w.SecondsUntilDue(), 1.5, 1e-9);
    // The real wait falls from 1.5 to 1.0 s. The game wait has 0.75 game seconds left, 1.5 real
    // ones, so it is not the soonest.
    w.Step(0.5);
    EXPECT_NEAR(w.SecondsUntilDue(), 1.0, 1e-9);
    // A stopped game clock brings no game-time wait nearer.
    w.clock().timeScale = 0;
    w.scheduler().Start(WaitGame(0.1, hits));
    EXPECT_NEAR(w.SecondsUntilDue(), 1.0, 1e-9);

    w.scheduler().Start(WaitFlag(flag, hits));
    EXPECT_EQ(w.SecondsUntilDue(), 0);
    flag = true;
    w.Step(kFrame);
    EXPECT_NEAR(w.SecondsUntilDue(), 1.0 - kFrame, 1e-9);
    w.scheduler().Start(WaitFrame(hits));
    EXPECT_EQ(w.SecondsUntilDue(), 0);
    w.Step(kFrame);
    // A running tween is drawn every frame.
    Node* n = w.screenRoot().AddChild("n");
    w.tweens().Move(n, {1, 0, 0}, 1);
    EXPECT_EQ(w.SecondsUntilDue(), 0);
    // The flag and the frame routine have ended; the three waits in seconds are still pending.
    EXPECT_EQ(hits, 2);
}

}  // namespace
}  // namespace engine
