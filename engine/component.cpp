/*
 * Ties a component's enabled state to its hooks and passes delayed work to the world's scheduler,
 * with the component's node as the owner.
 */
#include "engine/component.h"

#include "engine/node.h"
#include "engine/world.h"

namespace engine {

namespace {
// fn is taken by value so that the coroutine keeps its own copy across the wait, after Invoke has
// returned.
Routine CallLater(double delay, std::function<void()> fn) {
    co_await Seconds(delay);
    fn();
}
}  // namespace

World& Component::world() const {
    return node_->world();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag has already changed here, so a hook reads the new state. On an inactive node only
    // the flag changes and no hook runs.
    if (node_ && node_->IsActiveInHierarchy() && !destroyed_) {
        if (on)
            OnEnable();
        else
            OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->IsActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine r) {
    return world().scheduler().Start(std::move(r), node_);
}

TimerHandle Component::InvokeRepeating(double firstDelay, double interval,
                                       std::function<void()> fn) {
    return world().scheduler().Every(interval, std::move(fn), firstDelay, node_);
}

RoutineHandle Component::Invoke(double delay, std::function<void()> fn) {
    return StartRoutine(CallLater(delay, std::move(fn)));
}

}  // namespace engine
