/*
 * Checks the easing curves on their own, then the tweens that apply them to nodes over game
 * frames. A tween belongs to a target and a kind: a new one of the same kind on the same target
 * replaces the old one, while other kinds run alongside. Completion callbacks capture test locals
 * by reference and may start further tweens. Durations are chosen as whole numbers of frames, so
 * loop counts land on the end of a tween.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60;

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyOnOne) {
    for (const char* name : {"linear", "easeInOutSine", "easeOutExpo", "easeInBack", "easeOutBack",
                             "spring", "easeOutBounce"}) {
        Ease e = EaseByName(name);
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << name;
        // Some formulas miss 1 by themselves: 1 - 2^(-10 * 1) is about 0.999. The end has to be
        // exact, or a node would stop just short of its target.
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << name;
    }
    EXPECT_EQ(EaseByName("easeOutExpo"), Ease::OutExpo);
    EXPECT_EQ(EaseByName("SPRING"), Ease::Spring);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);   // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);  // overshoots
    EXPECT_NEAR(Evaluate(Ease::OutExpo, 0.5f), 1 - std::pow(2.0f, -5.0f), 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
}

TEST(Tweens, MoveReachesItsTargetAfterDelayAndDuration) {
    World w;
    Node* n = w.screenRoot().AddChild("n");
    bool done = false;
    w.tweens().Move(n, {10, 0, 0}, 0.5, Ease::InOutSine).SetDelay(0.2).OnComplete([&] {
        done = true;
    });
    // 0.2 s of delay is 12 frames and 0.5 s of movement is 30, so the three loops of 12, 15 and 15
    // frames stop at the start, the middle and the end.
    for (int i = 0; i < 12; ++i) w.Step(kFrame);  // inside the delay
    EXPECT_EQ(n->position, Vec3(0, 0, 0));
    for (int i = 0; i < 15; ++i) w.Step(kFrame);
    EXPECT_GT(n->position.x, 0);
    EXPECT_LT(n->position.x, 10);
    EXPECT_FALSE(done);
    for (int i = 0; i < 15; ++i) w.Step(kFrame);
    EXPECT_EQ(n->position, Vec3(10, 0, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(w.tweens().Count(), 0u);
}

TEST(Tweens, ANewTweenOfTheSameKindReplacesTheOldOneWithoutItsCompletion) {
    World w;
    Node* n = w.screenRoot().AddChild("n");
    int firstDone = 0, secondDone = 0, scaleDone = 0;
    w.tweens().Move(n, {10, 0, 0}, 1.0).OnComplete([&] { ++firstDone; });
    w.tweens().Scale(n, {0, 0, 0}, 0.1).OnComplete([&] { ++scaleDone; });  // other kind stays
    w.Step(kFrame);
    w.tweens().Move(n, {0, 5, 0}, 0.1).OnComplete([&] { ++secondDone; });
    for (int i = 0; i < 3; ++i) w.Step(kFrame);
    // Half way from where the first move had got to (x = 10/60) towards the new target.
    EXPECT_NEAR(n->position.x, 10.0 / 60 / 2, 1e-3);
    // Longer than the 60 frames of the first move, so a leftover of it would have called its
    // completion or pulled the node away by now.
    for (int i = 0; i < 70; ++i) w.Step(kFrame);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(scaleDone, 1);
    EXPECT_EQ(n->position, Vec3(0, 5, 0));
}

TEST(Tweens, RestartingAMoveEveryFrameIsAccepted) {
    World w;
    Node* n = w.screenRoot().AddChild("n");
    for (int i = 0; i < 30; ++i) {
        w.tweens().Move(n, {4, 0, 0}, 0.1);
        w.Step(kFrame);
    }
    EXPECT_EQ(w.tweens().Count(), 1u);
    // Each restart begins at the current position and covers a sixth of what is left in its one
    // frame. After 30 frames 4 * (5/6)^30, about 0.017, remains.
    EXPECT_NEAR(n->position.x, 4, 0.05);
}

TEST(Tweens, CompletionsFireInCreationOrderAndCanStartNewTweens) {
    World w;
    Node* a = w.screenRoot().AddChild("a");
    Node* b = w.screenRoot().AddChild("b");
    std::vector<std::string> order;
    // Created before the tween on a although node b is the younger one, so the expected order
    // shows that tween creation decides, not node order.
    w.tweens().Fade(b, 0, 0.1).OnComplete([&] { order.push_back("b"); });
    w.tweens().Scale(a, {2, 2, 2}, 0.1).OnComplete([&] {
        order.push_back("a");
        // Starts the same kind on the same node from inside that node's completion, so the
        // finished tween must not block or cancel its successor.
        w.tweens().Scale(a, {1, 1, 1}, 0.1).OnComplete([&] { order.push_back("a2"); });
    });
    for (int i = 0; i < 20; ++i) w.Step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a2"}));
    EXPECT_FLOAT_EQ(b->alpha, 0);
    EXPECT_EQ(a->scale, Vec3(1, 1, 1));
}

TEST(Tweens, PathValueStopAllAndDestroyedTargets) {
    World w;
    Node* coin = w.screenRoot().AddChild("coin");
    w.tweens().MovePath(coin, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, 0.5, Ease::OutExpo);
    float seen = -1;
    int key = 0;
    // The address of key stands in for a node as the target. The value goes only to the callback,
    // and 0.25 s is 15 frames, so the last call must deliver exactly 100.
    w.tweens().Value(&key, 0, 100, 0.25, [&](float v) { seen = v; });
    for (int i = 0; i < 15; ++i) w.Step(kFrame);
    EXPECT_FLOAT_EQ(seen, 100);
    for (int i = 0; i < 20; ++i) w.Step(kFrame);
    EXPECT_NEAR(coin->position.x, 10, 1e-4);
    EXPECT_NEAR(coin->position.y, 0, 1e-4);

    Node* other = w.screenRoot().AddChild("other");
    w.tweens().Move(other, {1, 1, 1}, 1);
    w.tweens().Move(coin, {1, 1, 1}, 1);
    other->Destroy();
    w.Step(kFrame);
    // The tween on other went with its node at the end of the frame; the one on coin still has
    // most of its second to run.
    EXPECT_EQ(w.tweens().Count(), 1u);
    w.tweens().StopAll();
    EXPECT_EQ(w.tweens().Count(), 0u);
}

}  // namespace
}  // namespace engine
