/*
 * Resolves a point in layout units against a built draw list by walking its targets from last
 * drawn to first, then runs the handler of what it finds. The three lookups differ in which kinds
 * they pass over. HitTest and HoldTest return pointers into the list, so it must outlive their
 * result. Focus is kept on the inputs themselves and found by walking the node tree.
 */
#include "engine/hit_test.h"

#include <functional>

#include "engine/node.h"
#include "engine/world.h"

namespace engine {

namespace {

bool Inside(const DrawList& list, const HitTarget& t, float x, float y) {
    // A clip index of -1 means unclipped; otherwise the part outside the clip rectangle cannot be
    // hit.
    if (t.clip >= 0 && !list.clips[t.clip].Contains(x, y)) return false;
    return t.at.Contains(x, y);
}

void Walk(Node& n, const std::function<void(Node&)>& fn) {
    fn(n);
    for (const auto& c : n.children()) Walk(*c, fn);
}

}  // namespace

const HitTarget* HitTest(const DrawList& list, float x, float y) {
    for (auto it = list.targets.rbegin(); it != list.targets.rend(); ++it) {
        if (it->kind == HitKind::Scroll || it->kind == HitKind::Hold) continue;
        if (Inside(list, *it, x, y)) return &*it;
    }
    return nullptr;
}

const HitTarget* HoldTest(const DrawList& list, float x, float y) {
    for (auto it = list.targets.rbegin(); it != list.targets.rend(); ++it) {
        // The first non-scroll target under the point decides: a button drawn after a hold node
        // gives null, one drawn before it leaves the hold node reachable.
        if (it->kind == HitKind::Scroll || !Inside(list, *it, x, y)) continue;
        return it->kind == HitKind::Hold ? &*it : nullptr;
    }
    return nullptr;
}

bool LongPressAt(const DrawList& list, float x, float y) {
    const HitTarget* t = HoldTest(list, x, y);
    return t && static_cast<LongPress*>(t->component)->Hold();
}

ScrollView* ScrollAt(const DrawList& list, float x, float y) {
    for (auto it = list.targets.rbegin(); it != list.targets.rend(); ++it)
        if (it->kind == HitKind::Scroll && Inside(list, *it, x, y))
            return static_cast<ScrollView*>(it->component);
    return nullptr;
}

bool TapAt(World& world, const DrawList& list, float x, float y) {
    const HitTarget* t = HitTest(list, x, y);
    TextInput* focus =
        t && t->kind == HitKind::Input ? static_cast<TextInput*>(t->component) : nullptr;
    // Runs before the null check, so a tap on empty space ends editing too.
    EndEditExcept(world, focus);
    if (!t) return false;
    switch (t->kind) {
        case HitKind::Button:
            return static_cast<Button*>(t->component)->Click();
        case HitKind::Tappable:
            return static_cast<Tappable*>(t->component)->Tap();
        case HitKind::Input:
            focus->Focus();
            return true;
        // A blocker ends here: it took the tap, so nothing beneath it is tried.
        default:
            return false;
    }
}

TextInput* FocusedInput(World& world) {
    TextInput* found = nullptr;
    for (Node* root : world.Roots())
        Walk(*root, [&](Node& n) {
            if (found || n.IsDestroyed()) return;
            if (auto* in = n.GetComponent<TextInput>();
                in && in->focused && in->IsActiveAndEnabled())
                found = in;
        });
    return found;
}

void EndEditExcept(World& world, TextInput* keep) {
    std::vector<TextInput*> ending;
    for (Node* root : world.Roots())
        Walk(*root, [&](Node& n) {
            // No active check, unlike FocusedInput: a hidden input still marked as focused ends
            // editing too.
            if (auto* in = n.GetComponent<TextInput>(); in && in != keep && in->focused)
                ending.push_back(in);
        });
    // Handlers may change the tree; the list is taken first.
    for (TextInput* in : ending) in->EndEdit();
}

}  // namespace engine
