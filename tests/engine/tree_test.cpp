#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets.h"
#include "engine/world.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Journal {
    std::vector<std::string> lines;
    // Counts the updates of all recorders on this journal. It stays readable after a recorder is
    // destroyed, when the recorder's own counter is not.
    int updates = 0;
};

class Recorder : public Component {
  public:
    Recorder(Journal& j, std::string tag) : j_(j), tag_(std::move(tag)) {}
    void Awake() override { j_.lines.push_back(tag_ + ":awake"); }
    void OnEnable() override { j_.lines.push_back(tag_ + ":enable"); }
    void Start() override { j_.lines.push_back(tag_ + ":start"); }
    void Update() override {
        ++updates;
        ++j_.updates;
    }
    void OnDisable() override { j_.lines.push_back(tag_ + ":disable"); }
    void OnDestroy() override { j_.lines.push_back(tag_ + ":destroy"); }
    void OnApplicationPause(bool p) override {
        j_.lines.push_back(tag_ + (p ? ":pause" : ":resume"));
    }
    int updates = 0;

  private:
    Journal& j_;
    std::string tag_;
};

TEST(Tree, FindsByNameIndexAndPath) {
    World w;
    Node* board = w.screenRoot().AddChild("Board");
    Node* p1 = board->AddChild("Player1");
    board->AddChild("Player2")->AddChild("Dice");
    p1->AddChild("Dice");
    // Player2's Dice was created first, yet Player1's is found, because the search follows the
    // order of the tree and not of creation.
    EXPECT_EQ(w.FindNode("Dice"), p1->Child(0));  // depth first, child order
    EXPECT_EQ(board->Child(1)->name(), "Player2");
    EXPECT_EQ(board->Child(7), nullptr);
    EXPECT_EQ(w.FindPath("Board/Player2/Dice"), board->Child(1)->Child(0));
    EXPECT_EQ(w.FindPath("Board/Nope/Dice"), nullptr);
    // The path leaves out the screen root, so it can be passed straight back to FindPath.
    EXPECT_EQ(board->Child(1)->Child(0)->Path(), "Board/Player2/Dice");
}

TEST(Tree, HooksComeInOrderAndActivityPropagates) {
    Journal j;  // outlives the world, whose end runs the hooks
    World w;
    Node* n = w.screenRoot().AddChild("n");
    Recorder* r = n->AddComponent<Recorder>(j, "r");
    w.Step(kFrame);
    n->SetActive(false);
    w.Step(kFrame);
    // The first step gives the one update. r is read here because the node, and the component with
    // it, goes in the last step.
    EXPECT_EQ(r->updates, 1);  // none while inactive
    n->SetActive(true);
    w.SetPaused(true);
    w.SetPaused(false);
    n->Destroy();
    w.Step(kFrame);
    // Start appears once, although the node is enabled twice. Destroying an active node disables
    // it first, so its last two lines are disable and destroy.
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:disable", "r:enable",
                                        "r:pause", "r:resume", "r:disable", "r:destroy"}));
}

class DestroysSiblings : public Component {
  public:
    void Update() override {
        // ChildCount is read again on every pass, and the new child is added only after the loop,
        // so the killer does not mark it in the same update.
        for (size_t i = 0; i < node()->parent()->ChildCount(); ++i) {
            Node* s = node()->parent()->Child(i);
            if (s != node()) s->Destroy();
        }
        node()->parent()->AddChild("late");
    }
};

TEST(Tree, DestroyDuringTheWalkIsDeferredToTheEndOfTheFrame) {
    Journal j;  // outlives the world, whose end runs the hooks
    World w;
    Node* group = w.screenRoot().AddChild("group");
    // The killer must come before the victim: updates follow child order, so the victim is already
    // marked when its turn comes and its count stays at 0.
    group->AddChild("killer")->AddComponent<DestroysSiblings>();
    group->AddChild("victim")->AddComponent<Recorder>(j, "v");
    w.Step(kFrame);
    // Marked in this frame, gone at its end; not updated after being marked.
    EXPECT_EQ(j.updates, 0);
    EXPECT_EQ(group->Find("victim"), nullptr);
    // The killer and one late node. A second step would let the killer mark that one too and add
    // another.
    ASSERT_EQ(group->ChildCount(), 2u);
    EXPECT_EQ(group->Child(1)->name(), "late");
    EXPECT_EQ(j.lines.back(), "v:destroy");
}

TEST(Tree, PersistentNodesSurviveScreenLoads) {
    Journal j;  // outlives the world, whose end runs the hooks
    World w;
    w.RegisterScreen("A", [&](Node& root) {
        root.AddChild("a")->AddComponent<Recorder>(j, "a");
        Node* keep = root.AddChild("keeper");
        keep->AddComponent<Recorder>(j, "keep");
        keep->DontDestroyOnLoad();
    });
    w.RegisterScreen("B", [&](Node& root) { root.AddChild("b"); });
    // Switches at once, whereas LoadScreen below only records the request until the frame ends.
    w.LoadScreenNow("A");
    EXPECT_EQ(w.screenName(), "A");
    EXPECT_TRUE(w.FindNode("keeper")->IsPersistent());
    w.LoadScreen("B");
    EXPECT_EQ(w.screenName(), "A");  // takes effect at the end of the frame
    w.Step(kFrame);
    EXPECT_EQ(w.screenName(), "B");
    EXPECT_EQ(w.FindNode("a"), nullptr);
    EXPECT_NE(w.FindNode("b"), nullptr);
    EXPECT_NE(w.FindNode("keeper"), nullptr);
    // The journal tells a real teardown from a node that merely can't be found: a's component got
    // its destroy hook, the keeper's did not.
    EXPECT_NE(std::find(j.lines.begin(), j.lines.end(), "a:destroy"), j.lines.end());
    EXPECT_EQ(std::find(j.lines.begin(), j.lines.end(), "keep:destroy"), j.lines.end());
}

class Single : public Component {
  public:
    // Shared by all worlds in the process, so it has to be null again when a world ends, or the
    // next world's first copy would count as a later one.
    static inline Single* Inst = nullptr;
    void Awake() override { KeepFirstInstance(Inst, this); }
    void OnDestroy() override { ReleaseInstance(Inst, this); }
};

TEST(Tree, FirstCopyOfASingleInstanceWinsALaterCopyDestroysItself) {
    {
        World w;
        Single* first = w.screenRoot().AddChild("s1")->AddComponent<Single>();
        w.screenRoot().AddChild("s2")->AddComponent<Single>();
        w.Step(kFrame);
        // The second copy runs ReleaseInstance as well when it is destroyed, and that must leave
        // the pointer alone, since it refers to the first copy.
        EXPECT_EQ(Single::Inst, first);
        EXPECT_EQ(w.FindNode("s2"), nullptr);
        EXPECT_NE(w.FindNode("s1"), nullptr);
    }
    EXPECT_EQ(Single::Inst, nullptr);  // released with its world
}

TEST(Tree, TemplatesBuildFreshCopies) {
    World w;
    w.RegisterTemplate("Chip", [](Node& parent) {
        Node* n = parent.AddChild("ChipsPrefab");
        n->scale = {0, 0, 0};
        return n;
    });
    // Templates are looked up by the registered key, not by the name of the node they build, which
    // differs here. An unknown key gives null.
    Node* a = w.Instantiate("Chip", w.screenRoot());
    Node* b = w.Instantiate("Chip", w.screenRoot());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->scale = {1, 1, 1};
    EXPECT_EQ(b->scale, Vec3(0, 0, 0));
    EXPECT_EQ(w.Instantiate("Nope", w.screenRoot()), nullptr);
}

TEST(Tree, WorldTransformsAndScaleZeroHiding) {
    World w;
    Node* p = w.screenRoot().AddChild("p");
    p->position = {10, 0, 0};
    p->scale = {2, 2, 1};
    Node* c = p->AddChild("c");
    c->position = {1, 1, 0};
    // Position is scaled by the parent and then offset: 10 + 2 * 1 = 12 and 0 + 2 * 1 = 2. Setting
    // it inverts this: (14 - 10) / 2 = 2 and 4 / 2 = 2.
    EXPECT_EQ(c->WorldPosition(), Vec3(12, 2, 0));
    c->SetWorldPosition({14, 4, 0});
    EXPECT_EQ(c->position, Vec3(2, 2, 0));
    EXPECT_TRUE(c->IsShown());
    p->scale = {0, 0, 0};
    EXPECT_FALSE(c->IsShown());
}

TEST(Tree, DestroyAfterADelayUsesGameSeconds) {
    World w;
    Node* n = w.screenRoot().AddChild("coin");
    n->Destroy(0.6);
    // 0.6 s is 36 frames. The checks at 35 and 37 leave one frame of play for rounding and for the
    // removal at the end of a frame.
    for (int i = 0; i < 35; ++i) w.Step(kFrame);
    EXPECT_NE(w.FindNode("coin"), nullptr);
    for (int i = 0; i < 2; ++i) w.Step(kFrame);
    EXPECT_EQ(w.FindNode("coin"), nullptr);
}

// Notes, when a routine's frame goes, whether the node it works on is still there to be read
// (under AddressSanitizer a freed node would be a fault here).
struct FrameGuard {
    Node* node;
    int* alive;
    ~FrameGuard() {
        if (node->name() == "going") ++*alive;
    }
};

Routine Working(Node* node, int* alive, int* ticks) {
    // Lives in the coroutine frame, so its destructor runs when the scheduler discards the
    // suspended routine. The loop never ends by itself, so that is the only way out.
    FrameGuard guard{node, alive};
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST(Tree, DestroyingManyNodesStopsExactlyTheirTweensRoutinesAndTimers) {
    constexpr int kNodes = 300;
    World w;
    int keptTicks = 0, goneTicks = 0, keptTimer = 0, goneTimer = 0, alive = 0, spare = 0;
    Node* keep = w.screenRoot().AddChild("keep");
    w.tweens().Move(keep, {5, 0, 0}, 0.5);
    // This routine is still running when the test ends. The name check in FrameGuard keeps it out
    // of the count.
    w.scheduler().Start(Working(keep, &spare, &keptTicks), keep);
    w.scheduler().Every(
        kFrame, [&] { ++keptTimer; }, 0, keep);
    std::vector<Node*> going;
    for (int i = 0; i < kNodes; ++i) {
        Node* n = w.screenRoot().AddChild("going");
        w.tweens().Move(n, {9, 9, 9}, 0.5);
        w.scheduler().Start(Working(n, &alive, &goneTicks), n);
        w.scheduler().Every(
            kFrame, [&] { ++goneTimer; }, 0, n);
        going.push_back(n);
    }
    w.Step(kFrame);
    for (Node* n : going) n->Destroy();
    w.Step(kFrame);  // the nodes go at the end of this frame
    // Each guard found its node still readable, so the routines are dropped before their nodes are
    // freed.
    EXPECT_EQ(alive, kNodes);
    // Taken after the step, because routines may still resume in the frame in which the destroy
    // was asked for.
    const int ticksAtDestroy = goneTicks, timerAtDestroy = goneTimer;

    // New nodes, perhaps at the addresses of the old ones, run their own tweens.
    std::vector<Node*> fresh;
    for (int i = 0; i < kNodes; ++i) {
        fresh.push_back(w.screenRoot().AddChild("fresh"));
        w.tweens().Move(fresh.back(), {1, 0, 0}, 0.2);
    }
    for (int i = 0; i < 40; ++i) w.Step(kFrame);
    EXPECT_EQ(goneTicks, ticksAtDestroy);
    EXPECT_EQ(goneTimer, timerAtDestroy);
    // 1 in Start, 1 + 1 in the two steps around the destroy, and 40 in the loop. The timer gets a
    // looser bound, as its interval equals the frame and rounding can move a call.
    EXPECT_EQ(keptTicks, 43);  // at its start, then once a frame
    EXPECT_GE(keptTimer, 40);
    EXPECT_FLOAT_EQ(keep->position.x, 5);
    for (Node* n : fresh) ASSERT_FLOAT_EQ(n->position.x, 1);
    EXPECT_EQ(w.scheduler().RunningRoutines(), 1u);
    EXPECT_EQ(w.scheduler().RunningTimers(), 1u);
    EXPECT_EQ(w.tweens().Count(), 0u);
}

// The frame's walk passes by subtrees with nothing to update, and by widgets: it must still reach
// every component with hooks wherever it is added, moved or taken away.
TEST(Tree, UpdatesReachEveryComponentWhereverItIsAddedOrMoved) {
    Journal j;  // outlives the world, whose end the recorders write down
    World w;
    Node* a = w.screenRoot().AddChild("A");
    Node* deep = a->AddChild("B")->AddChild("C");
    Node* other = w.screenRoot().AddChild("Other");
    other->AddComponent<Image>();  // a widget: nothing to update
    w.Step(kFrame);
    auto* r = deep->AddComponent<Recorder>(j, "r");
    w.Step(kFrame);
    EXPECT_EQ(r->updates, 1);
    deep->SetParent(other);  // its old branch now holds nothing to update
    w.Step(kFrame);
    EXPECT_EQ(r->updates, 2);
    auto* late = a->AddChild("D")->AddComponent<Recorder>(j, "late");
    w.Step(kFrame);
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(r->updates, 3);
    deep->Destroy();
    w.Step(kFrame);
    w.Step(kFrame);
    EXPECT_EQ(late->updates, 3);
    EXPECT_EQ(j.updates, 6);
}

}  // namespace
}  // namespace engine
