#pragma once

// The node tree: named objects with a transform, an active flag, a drawing order, ordered children
// and owned components. "Shown" and "hidden" are scale 1 and 0; the game reads scales back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class World;

// Component types asked for on every node every frame get a slot of their own in each node: the
// widgets (engine/widgets.h) give themselves an index below kComponentSlots. A slot answers for
// exactly that type, so a type with a slot is final.
inline constexpr int kComponentSlots = 8;
template <typename T>
struct ComponentSlot {
    static constexpr int index = -1;
};

class Node {
    // What the walks of every frame read (they visit every node), together at the start.
    bool active_ = true;
    bool destroyed_ = false;
    mutable uint8_t slotsKnown_ = 0;
    // How many live components with frame hooks this node and its descendants hold: the frame's
    // walk passes by a subtree with none.
    size_t framedBelow_ = 0;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // The components whose Start and Update do something, in the order they came.
    std::vector<Component*> framed_;
    mutable Component* slots_[kComponentSlots] = {};

  public:
    Node(World& world, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    World& world() const { return world_; }

    // --- hierarchy
    Node* parent() const { return parent_; }
    Node* AddChild(std::string name);
    // Moves this node under `newParent` (at the end of its children), keeping local values.
    void SetParent(Node* newParent);
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t index) const;
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    // The first descendant (depth first, in child order) with this name; the node itself counts.
    Node* Find(std::string_view name);
    // A path of names below this node: "Panel/Title/Text".
    Node* FindPath(std::string_view path);
    // The names from the root down to this node, joined by "/".
    std::string Path() const;

    // --- transform (local to the parent)
    Vec3 position{};
    Vec3 scale{1, 1, 1};
    Vec3 rotation{};  // degrees
    // Opacity of the node and everything under it (fade tweens drive it).
    float alpha = 1;
    // Siblings draw in ascending order, ties in child order.
    int order = 0;

    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec3 WorldScale() const;
    float WorldAlpha() const;
    // Not hidden by a zero scale on itself or any ancestor.
    bool IsShown() const;

    // --- activity
    bool activeSelf() const { return active_; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool on);

    // Survives screen loads (moves the node under the persistent root).
    void DontDestroyOnLoad();
    bool IsPersistent() const;

    // Deferred to the end of the frame: safe while the tree is being walked.
    void Destroy();
    // Destroy after `delay` game seconds.
    void Destroy(double delay);
    bool IsDestroyed() const { return destroyed_; }

    // --- components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Asked for every frame (drawing asks each node for its widgets): the answer for each type
    // is kept until the node's components change, so a dynamic_cast runs once per type. The
    // widgets have slots of their own (ComponentSlot), the other types a short list.
    template <typename T>
    T* GetComponent() const {
        if (components_.empty()) return nullptr;
        if constexpr (ComponentSlot<T>::index >= 0) {
            constexpr int slot = ComponentSlot<T>::index;
            if (!(slotsKnown_ & (1u << slot))) {
                slots_[slot] = FindComponent<T>();
                slotsKnown_ |= 1u << slot;
            }
            return static_cast<T*>(slots_[slot]);
        } else {
            const void* type = &kTypeTag<T>;
            for (const Lookup& l : lookups_)
                if (l.type == type) return static_cast<T*>(l.found);
            T* found = FindComponent<T>();
            lookups_.push_back({type, found});
            return found;
        }
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Component;
    template <typename T>
    T* FindComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    void ForgetLookups() {
        lookups_.clear();
        slotsKnown_ = 0;
    }
    // One address per component type: the key of a kept lookup.
    template <typename T>
    static constexpr char kTypeTag = 0;
    struct Lookup {
        const void* type;
        void* found;  // a T* of that type, or null
    };
    void Attach(std::unique_ptr<Component> c);
    void Update();
    void NotifyActive(bool becameActive);
    void Pause(bool paused);
    void MarkDestroyed();
    void RunDestroyHooks();
    std::unique_ptr<Node> Detach();

    void CountFramed(long delta);

    World& world_;
    std::string name_;
    mutable std::vector<Lookup> lookups_;
};

template <typename T>
bool KeepFirstInstance(T*& slot, T* self) {
    if (slot && slot != self) {
        self->node()->Destroy();
        return false;
    }
    slot = self;
    return true;
}

}  // namespace engine
