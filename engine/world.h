#pragma once

// The world owns the node tree (the current screen and the persistent nodes), the clock, the
// routine scheduler and the tweens, and steps them one frame at a time.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scheduler.h"
#include "engine/tween.h"

namespace engine {

// Builds a screen's tree under the given root.
using ScreenBuilder = std::function<void(Node& root)>;
// Builds a fresh copy of a template under `parent` and returns its top node.
using TemplateBuilder = std::function<Node*(Node& parent)>;

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The one live world (set while one exists); the single instances of the game live in it.
    static World* Current();

    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return tweens_; }

    // --- frames
    // One frame of `dt` real seconds: components' Start/Update, routines and timers, tweens,
    // then deferred destruction and a pending screen load.
    void Step(double dt);
    // Real seconds until the world's own work is due (a routine, a timer): 0 while a tween runs,
    // a routine waits for a frame or a condition, or a screen switch is pending.
    double SecondsUntilDue() const {
        if (tweens_.Count() > 0 || !pendingScreen_.empty()) return 0;
        return scheduler_.SecondsUntilDue();
    }
    // Hooks run every frame after the tweens and before the end-of-frame work.
    void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

    // --- the tree
    Node& screenRoot() { return *screenRoot_; }
    Node& persistentRoot() { return *persistentRoot_; }
    // A node of the current screen or a persistent one, by name.
    Node* FindNode(std::string_view name);
    Node* FindPath(std::string_view path);
    // Every root in walking order: the persistent nodes first, then the screen.
    std::vector<Node*> Roots() { return {persistentRoot_.get(), screenRoot_.get()}; }

    // --- screens
    void RegisterScreen(const std::string& name, ScreenBuilder builder);
    bool HasScreen(const std::string& name) const { return screens_.count(name) != 0; }
    // Replaces the current screen at the end of this frame (persistent nodes stay).
    void LoadScreen(const std::string& name);
    // Replaces it now; for start-up and tests.
    void LoadScreenNow(const std::string& name);
    const std::string& screenName() const { return screenName_; }
    bool IsScreenLoadPending() const { return !pendingScreen_.empty(); }
    void OnScreenLoaded(std::function<void(const std::string&)> fn) {
        screenLoaded_.push_back(std::move(fn));
    }

    // --- templates
    void RegisterTemplate(const std::string& name, TemplateBuilder builder);
    bool HasTemplate(const std::string& name) const { return templates_.count(name) != 0; }
    // A fresh copy under `parent`; null (and a log line) for an unknown name.
    Node* Instantiate(const std::string& name, Node& parent);

    // --- the app's life
    // The app goes to the background (true) or comes back (false): every component hears it.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // Called by Node::Destroy.
    void QueueDestroy(Node* node) { pendingDestroy_.push_back(node); }
    void ForgetNode(Node* node);

  private:
    void FlushDestroyed();
    void ApplyScreenLoad();

    Clock clock_;
    Scheduler scheduler_{clock_};
    Tweens tweens_;
    std::unique_ptr<Node> persistentRoot_;
    std::unique_ptr<Node> screenRoot_;
    std::map<std::string, ScreenBuilder> screens_;
    std::map<std::string, TemplateBuilder> templates_;
    std::vector<std::function<void(const std::string&)>> screenLoaded_;
    std::vector<std::function<void()>> frameHooks_;
    std::vector<Node*> pendingDestroy_;
    std::string screenName_;
    std::string pendingScreen_;
    bool paused_ = false;
};

// Awaitable step of a screen switch: releasing assets nothing refers to any more. Our assets are
// reference counted, so the release is done when the step is reached: the check finds it done
// and the routine goes on in the same frame.
inline detail::WaitAwaiter ReleaseUnusedAssets() {
    return Until([] { return true; });
}

}  // namespace engine
