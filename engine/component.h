#pragma once

// A component lives on a node and gets the life-cycle hooks the game relies on.

#include "engine/routine.h"
#include "engine/scheduler.h"

namespace engine {

class Node;
class World;

class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on a node that is active together with all its ancestors.
    bool IsActiveAndEnabled() const;

    // Routines and timers started here stop when the node is destroyed.
    RoutineHandle StartRoutine(Routine r);
    TimerHandle InvokeRepeating(double firstDelay, double interval, std::function<void()> fn);
    // Runs fn once after `delay` game seconds (stops with the node).
    RoutineHandle Invoke(double delay, std::function<void()> fn);

  protected:
    Component() = default;

    // Hooks, in the order they come: Awake when added, OnEnable when it becomes active,
    // Start before its first Update, Update every frame while active, OnDisable, OnDestroy.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}
    // False for a component whose Start and Update do nothing (the widgets): the frame's walk
    // of the tree passes it by.
    virtual bool HasFrameHooks() const { return true; }

  private:
    friend class Node;
    friend class World;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awake_ = false;
    bool destroyed_ = false;
};

// "First copy wins, a later copy destroys itself": for the long-lived single instances.
// Returns false (and destroys the newcomer's node) when `slot` already holds another live copy.
template <typename T>
bool KeepFirstInstance(T*& slot, T* self);
// Clears `slot` when it still points at `self` (call from OnDestroy).
template <typename T>
void ReleaseInstance(T*& slot, T* self) {
    if (slot == self) slot = nullptr;
}

}  // namespace engine
