/*
 * Runs the frame loop and owns two node trees: the screen, rebuilt on each load, and the
 * persistent one, which outlives loads. Step advances the clock, updates nodes, then runs
 * scheduled work, tweens and frame hooks. Destroyed nodes and a requested screen change wait until
 * the end of the step, so code running earlier in the frame does not lose its nodes under it. Both
 * kinds of load end in ApplyScreenLoad, which clears the old screen before building the next.
 */
#include "engine/world.h"

#include "engine/asset_release.h"

#include <algorithm>
#include <unordered_set>

#include "engine/log.h"

namespace engine {

namespace {
World* gCurrent = nullptr;
}

World::World()
    : persistentRoot_(std::make_unique<Node>(*this, "DontDestroyOnLoad")),
      screenRoot_(std::make_unique<Node>(*this, "Screen")) {
    // The world created last is the current one.
    gCurrent = this;
}

World::~World() {
    // Every component hears its OnDestroy, so single instances let go of their slots.
    screenRoot_->MarkDestroyed();
    // The screen goes first, while the persistent nodes are not yet marked, so its hooks can still
    // reach them.
    screenRoot_->RunDestroyHooks();
    persistentRoot_->MarkDestroyed();
    persistentRoot_->RunDestroyHooks();
    // Tweens hold raw node pointers, so they are stopped before the trees are freed.
    scheduler_.StopAll();
    tweens_.StopAll();
    screenRoot_.reset();
    persistentRoot_.reset();
    // A world created later may have taken the slot and must keep it.
    if (gCurrent == this) gCurrent = nullptr;
}

World* World::Current() {
    return gCurrent;
}

void World::Step(double dt) {
    clock_.Advance(dt);
    persistentRoot_->Update();
    screenRoot_->Update();
    scheduler_.Step();
    // Tweens follow the clock's deltaTime, not the raw dt passed in.
    tweens_.Step(clock_.deltaTime);
    for (size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i]();
    FlushDestroyed();
    if (!pendingScreen_.empty()) ApplyScreenLoad();
}

// The screen wins over the persistent tree when both have the name. The roots themselves are not
// answered.
Node* World::FindNode(std::string_view name) {
    if (Node* n = screenRoot_->Find(name); n && n != screenRoot_.get()) return n;
    if (Node* n = persistentRoot_->Find(name); n && n != persistentRoot_.get()) return n;
    return nullptr;
}

Node* World::FindPath(std::string_view path) {
    if (Node* n = screenRoot_->FindPath(path); n && n != screenRoot_.get()) return n;
    if (Node* n = persistentRoot_->FindPath(path); n && n != persistentRoot_.get()) return n;
    return nullptr;
}

void World::RegisterScreen(const std::string& name, ScreenBuilder builder) {
    screens_[name] = std::move(builder);
}

void World::LoadScreen(const std::string& name) {
    if (!HasScreen(name)) {
        log::Error("screen \"{}\" is not registered", name);
        return;
    }
    // Only a note for the end of the step: the last request in a frame wins, and an unknown name
    // leaves an earlier one in place.
    pendingScreen_ = name;
}

// Frees the old screen's nodes before it returns, so it must not be called from code that runs on
// one of them.
void World::LoadScreenNow(const std::string& name) {
    if (!HasScreen(name)) {
        log::Error("screen \"{}\" is not registered", name);
        return;
    }
    pendingScreen_ = name;
    FlushDestroyed();
    ApplyScreenLoad();
}

void World::ApplyScreenLoad() {
    // Taken out and cleared before building, so a builder or listener that calls LoadScreen queues
    // a further load for the next step.
    std::string name = std::move(pendingScreen_);
    pendingScreen_.clear();
    for (auto& child : screenRoot_->children_) child->Destroy();
    FlushDestroyed();
    screenName_ = name;
    log::Info("screen loaded: {}", name);
    try {
        screens_[name](*screenRoot_);
    } catch (const std::exception& ex) {
        // A builder that throws leaves what it had built so far, and the listeners below still
        // run.
        log::Error("building screen \"{}\" failed: {}", name, ex.what());
    }
    for (size_t i = 0; i < screenLoaded_.size(); ++i) screenLoaded_[i](name);
    // The screen before is gone: so are the pictures only it used.
    assets::Released freed = assets::ReleaseUnreferenced(*this);
    if (freed.pictures > 0)
        log::Info("pictures released: {} ({:.1f} MB)", freed.pictures, freed.bytes / 1048576.0);
}

void World::RegisterTemplate(const std::string& name, TemplateBuilder builder) {
    templates_[name] = std::move(builder);
}

Node* World::Instantiate(const std::string& name, Node& parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        log::Error("template \"{}\" is not registered", name);
        return nullptr;
    }
    return it->second(parent);
}

void World::SetPaused(bool paused) {
    // Nodes hear of a change only, not of a repeated value. Step does not check paused_ itself.
    if (paused_ == paused) return;
    paused_ = paused;
    persistentRoot_->Pause(paused);
    screenRoot_->Pause(paused);
}

// Must run before the node is freed: a cancelled tween is skipped by Step and no longer writes to
// it.
void World::ForgetNode(Node* node) {
    scheduler_.StopOwnedBy(node);
    tweens_.StopTarget(node);
}

void World::FlushDestroyed() {
    // Destruction can queue more (OnDestroy may destroy other nodes): loop until calm.
    while (!pendingDestroy_.empty()) {
        // Swapped out because hooks may append to pendingDestroy_ during the walk; their nodes
        // form the next round.
        std::vector<Node*> batch;
        batch.swap(pendingDestroy_);
        // A node whose ancestor is in the batch goes with that ancestor.
        const std::unordered_set<const Node*> queued(batch.begin(), batch.end());
        std::vector<Node*> tops;
        // If a panel and its button are both queued, only the panel is kept, since freeing it
        // frees the button too.
        for (Node* n : batch) {
            bool underQueued = false;
            for (Node* p = n->parent(); p && !underQueued; p = p->parent())
                underQueued = queued.count(p) != 0;
            if (!underQueued) tops.push_back(n);
        }
        // Hooks run while the nodes are still attached, so they can reach parents and siblings.
        for (Node* n : tops) n->RunDestroyHooks();
        // Each parent lets go of its destroyed children in one pass, so a screen of thousands of
        // nodes goes in time linear in its nodes; they are freed after every hook has run.
        const std::unordered_set<const Node*> going(tops.begin(), tops.end());
        std::unordered_set<Node*> parents;
        for (Node* n : tops)
            if (n->parent_) parents.insert(n->parent_);
        // Holds the detached nodes until the end of this round, where they are freed.
        std::vector<std::unique_ptr<Node>> owned;
        for (Node* parent : parents) {
            auto& children = parent->children_;
            for (auto& child : children)
                if (going.count(child.get())) {
                    child->parent_ = nullptr;
                    owned.push_back(std::move(child));
                }
            // The moves left null slots; removing them keeps the order of the remaining siblings.
            std::erase_if(children, [](const auto& child) { return !child; });
        }
    }
}

}  // namespace engine
