/*
 * Keeps the node tree consistent while hooks run and change it. A parent owns its children, and
 * re-parenting moves that ownership together with the count of framed components, which lets the
 * frame's walk pass by subtrees with nothing to update. Destruction takes two steps: Destroy marks
 * the subtree and queues it with the world, and RunDestroyHooks later runs the hooks. World
 * position, scale, alpha and activity are worked out by climbing the parents on each call, so a
 * move leaves no stale value behind.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

namespace {
// Holds a bare pointer across the wait, so the routine must not resume once the node is freed;
// Destroy(double) names the node to the scheduler along with it.
Routine DestroyLater(Node* node, double delay) {
    co_await Seconds(delay);
    node->Destroy();
}
}  // namespace

Node::Node(World& world, std::string name) : world_(world), name_(std::move(name)) {}

Node::~Node() {
    // Children first, then components; hooks have already run (World destroys through them).
    children_.clear();
    components_.clear();
}

// The parent keeps ownership and the caller gets a borrowed pointer. A new node has no components,
// so no framed count changes until Attach.
Node* Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(world_, std::move(name));
    child->parent_ = this;
    Node* raw = child.get();
    children_.push_back(std::move(child));
    return raw;
}

// Hands ownership of this node to the caller. The old ancestors' framed counts are not touched, so
// they must be corrected first, while parent_ still leads to them, as SetParent does.
std::unique_ptr<Node> Node::Detach() {
    if (!parent_) return nullptr;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end()) return nullptr;
    // Moved out before the erase: erasing a slot that still owned the node would delete it.
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::SetParent(Node* newParent) {
    if (!newParent || newParent == parent_) return;
    // Meeting this node on the way up means the move would close a loop, and every climb over
    // parent_ would then run forever. Passing the node itself is refused too.
    for (Node* p = newParent; p; p = p->parent_)
        if (p == this) {
            log::Error("node \"{}\" cannot become a child of its own descendant", name_);
            return;
        }
    // Activity is compared before and after the move, so hooks run only when the effective state
    // flips.
    bool wasActive = IsActiveInHierarchy();
    const long framed = static_cast<long>(framedBelow_);
    if (parent_) parent_->CountFramed(-framed);
    std::unique_ptr<Node> self = Detach();
    if (!self) return;
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    newParent->CountFramed(framed);
    bool nowActive = IsActiveInHierarchy();
    if (wasActive != nowActive) NotifyActive(nowActive);
}

Node* Node::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

size_t Node::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

// The index counts places after the node is taken out: in A B C D, moving A to 2 gives B C A D.
// Too large an index means last.
void Node::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    size_t from = SiblingIndex();
    index = std::min(index, sib.size() - 1);
    std::unique_ptr<Node> self = std::move(sib[from]);
    sib.erase(sib.begin() + static_cast<long>(from));
    sib.insert(sib.begin() + static_cast<long>(index), std::move(self));
}

// A destroyed node does not match, but its children are still searched.
Node* Node::Find(std::string_view name) {
    if (name_ == name && !destroyed_) return this;
    for (auto& c : children_)
        if (Node* n = c->Find(name)) return n;
    return nullptr;
}

// Takes the first live child of each name and never goes back to try a sibling of the same name.
// Empty parts are skipped, so "A//B" equals "A/B", and an empty path gives this node.
Node* Node::FindPath(std::string_view path) {
    Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        Node* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return cur;
}

// The root's own name is left out unless the root itself is asked: B under A under the root gives
// "A/B".
std::string Node::Path() const {
    if (!parent_) return name_;
    std::string up = parent_->parent_ ? parent_->Path() + "/" : std::string{};
    return up + name_;
}

// Rotation plays no part. With the parent at x 10 and world scale 2, a local x of 3 gives 16.
Vec3 Node::WorldPosition() const {
    if (!parent_) return position;
    return parent_->WorldPosition() + position.Scaled(parent_->WorldScale());
}

void Node::SetWorldPosition(Vec3 p) {
    if (!parent_) {
        position = p;
        return;
    }
    Vec3 origin = parent_->WorldPosition();
    Vec3 s = parent_->WorldScale();
    // Undoes WorldPosition: (16 - 10) / 2 = 3. On an axis of scale 0 no local value can reach the
    // target, so 0 is stored instead of dividing.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    position = {div(p.x - origin.x, s.x), div(p.y - origin.y, s.y), div(p.z - origin.z, s.z)};
}

Vec3 Node::WorldScale() const {
    return parent_ ? parent_->WorldScale().Scaled(scale) : scale;
}

float Node::WorldAlpha() const {
    return parent_ ? parent_->WorldAlpha() * alpha : alpha;
}

bool Node::IsShown() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->scale.x == 0 || n->scale.y == 0) return false;
    return true;
}

bool Node::IsActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

void Node::SetActive(bool on) {
    if (active_ == on) return;
    // Under an inactive ancestor only the flag changes; the hooks follow when that ancestor turns
    // on and NotifyActive comes down.
    bool parentActive = !parent_ || parent_->IsActiveInHierarchy();
    active_ = on;
    if (parentActive) NotifyActive(on);
}

// Call only when the node's effective activity has changed. A child with its own flag off was
// inactive before and stays so, hence its subtree is skipped.
void Node::NotifyActive(bool becameActive) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_ || c->destroyed_) continue;
        if (becameActive)
            c->OnEnable();
        else
            c->OnDisable();
    }
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_) children_[i]->NotifyActive(becameActive);
}

// Climbs to the branch's top node just below the screen root and moves that, so ancestors and
// siblings inside the branch come along.
void Node::DontDestroyOnLoad() {
    Node* top = this;
    while (top->parent_ && top->parent_ != &world_.screenRoot() &&
           top->parent_ != &world_.persistentRoot())
        top = top->parent_;
    if (top->parent_ == &world_.screenRoot()) top->SetParent(&world_.persistentRoot());
}

bool Node::IsPersistent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == &world_.persistentRoot()) return true;
    return false;
}

void Node::Destroy() {
    if (destroyed_) return;
    MarkDestroyed();
    world_.QueueDestroy(this);
}

// The node is not marked until the delay has passed; until then it still updates and can be found.
void Node::Destroy(double delay) {
    if (destroyed_) return;
    world_.scheduler().Start(DestroyLater(this, delay), this);
}

void Node::MarkDestroyed() {
    destroyed_ = true;
    for (auto& c : children_) c->MarkDestroyed();
}

// Children go first, so their hooks can still look up components on this node.
void Node::RunDestroyHooks() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RunDestroyHooks();
    bool active = IsActiveInHierarchy();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        // Flag, lookups and count are settled before the hooks, so a throwing hook cannot leave
        // the component findable or counted.
        c->destroyed_ = true;
        ForgetLookups();
        if (c->HasFrameHooks()) CountFramed(-1);
        try {
            if (active && c->enabled_ && c->awake_) c->OnDisable();
            c->OnDestroy();
        } catch (const std::exception& ex) {
            log::Error("OnDestroy of a component on \"{}\" failed: {}", name_, ex.what());
        }
    }
    world_.ForgetNode(this);
}

// The component is fully registered before Awake, which may already look it up. Kept lookups must
// go, since a remembered null would hide it.
void Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    components_.push_back(std::move(c));
    ForgetLookups();
    if (raw->HasFrameHooks()) {
        framed_.push_back(raw);
        CountFramed(1);
    }
    raw->Awake();
    raw->awake_ = true;
    // Checked after Awake, which may have disabled or destroyed the component.
    if (raw->enabled_ && !raw->destroyed_ && IsActiveInHierarchy()) raw->OnEnable();
}

// A negative delta wraps in the unsigned sum and still comes out right: 5 with -2 gives 3.
void Node::CountFramed(long delta) {
    for (Node* n = this; n; n = n->parent_) n->framedBelow_ += delta;
}

void Node::Update() {
    if (!active_ || destroyed_ || framedBelow_ == 0) return;
    // Index loops: components and children added during the walk are reached too.
    for (size_t i = 0; i < framed_.size(); ++i) {
        Component* c = framed_[i];
        if (!c->enabled_ || c->destroyed_) continue;
        try {
            if (!c->started_) {
                // Set before the call, so a Start that throws is not run again.
                c->started_ = true;
                c->Start();
            }
            if (c->enabled_ && !c->destroyed_ && active_) c->Update();
        } catch (const std::exception& ex) {
            log::Error("update of a component on \"{}\" failed: {}", name_, ex.what());
        }
        if (!active_) return;
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Update();
}

// Unlike Update, this also reaches inactive nodes and disabled components.
void Node::Pause(bool paused) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        try {
            c->OnApplicationPause(paused);
        } catch (const std::exception& ex) {
            log::Error("pause hook on \"{}\" failed: {}", name_, ex.what());
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Pause(paused);
}

}  // namespace engine
