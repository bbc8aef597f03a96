/*
 * Animates node properties and plain float values over time. The factory methods go through Add,
 * which files a tween under its target and returns a reference for chaining settings. Nothing
 * changes until Step, which ages the running tweens, takes a start value once the delay is over,
 * and applies the eased share. Stopping sets a flag, and Step sweeps out finished and cancelled
 * tweens at its end. The two lists own the tweens while byTarget_ holds raw pointers to them, so a
 * tween must leave that index before it is freed.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

Tween& Tween::SetDelay(double seconds) {
    delay_ = std::max(0.0, seconds);
    return *this;
}
Tween& Tween::SetEase(Ease e) {
    ease_ = e;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}
// Overwrites the function given to Tweens::Value; Apply calls it for no other kind.
Tween& Tween::OnUpdate(std::function<void(float)> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}

// The start value is taken when the tween begins (after its delay), like the usual libraries.
void Tween::Begin() {
    // Set before the node check, because Value tweens have no node and already carry their start
    // in fromF_.
    begun_ = true;
    if (!node_) return;
    switch (kind_) {
        case TweenKind::Move:
            fromV_ = node_->position;
            break;
        case TweenKind::Scale:
            fromV_ = node_->scale;
            break;
        case TweenKind::Rotate:
            fromV_ = node_->rotation;
            break;
        case TweenKind::Fade:
            fromF_ = node_->alpha;
            break;
        default:
            break;
    }
}

void Tween::Apply(float share) {
    switch (kind_) {
        case TweenKind::Move:
            node_->position = Vec3::Lerp(fromV_, toV_, share);
            break;
        case TweenKind::Scale:
            node_->scale = Vec3::Lerp(fromV_, toV_, share);
            break;
        case TweenKind::Rotate:
            node_->rotation = Vec3::Lerp(fromV_, toV_, share);
            break;
        case TweenKind::Fade:
            node_->alpha = fromF_ + (toF_ - fromF_) * share;
            break;
        case TweenKind::MovePath:
            node_->position = CurvePoint(path_, share);
            break;
        case TweenKind::Value:
            if (onUpdate_) onUpdate_(fromF_ + (toF_ - fromF_) * share);
            break;
    }
}

// The list can still hold cancelled tweens that the next sweep has not removed. Null means the
// target has no entry.
std::vector<Tween*>* Tweens::OfTarget(const void* target) {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &it->second;
}

void Tweens::Forget(const Tween& t) {
    if (!t.target_) return;
    auto it = byTarget_.find(t.target_);
    if (it == byTarget_.end()) return;
    std::erase(it->second, &t);
    // Dropping the empty entry keeps the index from growing with targets that are gone.
    if (it->second.empty()) byTarget_.erase(it);
}

Tween& Tweens::Add(TweenKind kind, const void* target, Node* node, double duration, Ease ease) {
    // The replaced tween is only flagged here, since Step may be running its callback at this
    // moment.
    if (auto* same = target ? OfTarget(target) : nullptr)
        for (Tween* t : *same)
            if (t->kind_ == kind) t->cancelled_ = true;
    auto t = std::make_unique<Tween>();
    t->kind_ = kind;
    t->target_ = target;
    t->node_ = node;
    t->duration_ = std::max(0.0, duration);
    t->ease_ = ease;
    Tween& ref = *t;
    // The tween lives on the heap, so this pointer and the returned reference survive a move
    // between the lists; both end when the tween is swept.
    if (target) byTarget_[target].push_back(&ref);
    (stepping_ ? added_ : tweens_).push_back(std::move(t));
    return ref;
}

Tween& Tweens::Move(Node* node, Vec3 to, double duration, Ease ease) {
    Tween& t = Add(TweenKind::Move, node, node, duration, ease);
    t.toV_ = to;
    return t;
}

Tween& Tweens::MovePath(Node* node, std::vector<Vec3> points, double duration, Ease ease) {
    // Shares the replacement rule with plain moves: both drive the position.
    Tween& t = Add(TweenKind::MovePath, node, node, duration, ease);
    // Add has cancelled only earlier MovePath tweens, so plain moves need a pass of their own.
    if (auto* same = OfTarget(node))
        for (Tween* other : *same)
            if (other != &t && other->kind_ == TweenKind::Move) other->cancelled_ = true;
    t.path_ = std::move(points);
    // An empty path holds the node where it is; CurvePoint would otherwise answer the origin.
    if (t.path_.empty()) t.path_.push_back(node->position);
    return t;
}

Tween& Tweens::Scale(Node* node, Vec3 to, double duration, Ease ease) {
    Tween& t = Add(TweenKind::Scale, node, node, duration, ease);
    t.toV_ = to;
    return t;
}

Tween& Tweens::Rotate(Node* node, Vec3 to, double duration, Ease ease) {
    Tween& t = Add(TweenKind::Rotate, node, node, duration, ease);
    t.toV_ = to;
    return t;
}

Tween& Tweens::Fade(Node* node, float toAlpha, double duration, Ease ease) {
    Tween& t = Add(TweenKind::Fade, node, node, duration, ease);
    t.toF_ = toAlpha;
    return t;
}

Tween& Tweens::Value(const void* key, float from, float to, double duration,
                     std::function<void(float)> onUpdate, Ease ease) {
    Tween& t = Add(TweenKind::Value, key, nullptr, duration, ease);
    t.fromF_ = from;
    t.toF_ = to;
    t.onUpdate_ = std::move(onUpdate);
    return t;
}

void Tweens::Step(double dt) {
    // While this is set, Add appends to added_, so a callback that starts a tween cannot
    // reallocate the list being walked.
    stepping_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (!t.IsRunning()) continue;
        t.elapsed_ += dt;
        // The tolerance absorbs rounding in the summed steps: ten steps of 0.1 add up to just
        // under 1.0 and still end a delay of 1.
        if (t.elapsed_ + 1e-9 < t.delay_) continue;
        if (!t.begun_) t.Begin();
        // Time past the delay counts at once: elapsed 0.3 with delay 0.2 and duration 0.4 gives
        // run 0.1 and share 0.25.
        double run = t.elapsed_ - t.delay_;
        float share = t.duration_ <= 0 ? 1.0f : static_cast<float>(run / t.duration_);
        // A last step that overshoots or falls a rounding error short is evaluated at exactly 1.
        bool done = share >= 1.0f - 1e-6f;
        try {
            t.Apply(Evaluate(t.ease_, done ? 1.0f : share));
            if (done) {
                // Set before the callback, so code in it already sees this tween as not running.
                t.finished_ = true;
                if (t.onComplete_) t.onComplete_();
            }
        } catch (const std::exception& ex) {
            log::Error("tween callback failed: {}", ex.what());
            // A tween whose callback throws is retired, or it would throw again on the next step.
            t.finished_ = true;
        }
    }
    stepping_ = false;
    // Forget needs the live tween to find its index entry, so it runs before the erase frees it.
    auto gone = [this](const auto& t) {
        if (t->IsRunning()) return false;
        Forget(*t);
        return true;
    };
    std::erase_if(tweens_, gone);
    std::erase_if(added_, gone);
    // Tweens started during this step join at the end, which keeps creation order, and get their
    // first time on the next step.
    for (auto& t : added_) tweens_.push_back(std::move(t));
    added_.clear();
}

void Tweens::StopAll() {
    for (auto& t : tweens_) t->cancelled_ = true;
    for (auto& t : added_) t->cancelled_ = true;
    // During a step the flags must do, because clearing would free the tween whose callback is
    // running.
    if (!stepping_) {
        tweens_.clear();
        added_.clear();
        byTarget_.clear();
    }
}

// Stopped tweens leave the lists at the next step; until then they only wait, cancelled.
void Tweens::StopTarget(const void* target) {
    if (!target) {
        // Tweens without a target are not in byTarget_, so both lists have to be scanned.
        for (auto* list : {&tweens_, &added_})
            for (auto& t : *list)
                if (!t->target_) t->cancelled_ = true;
        return;
    }
    if (auto* same = OfTarget(target))
        for (Tween* t : *same) t->cancelled_ = true;
}

bool Tweens::IsTweening(const void* target) const {
    if (!target) {
        for (auto* list : {&tweens_, &added_})
            for (auto& t : *list)
                if (!t->target_ && t->IsRunning()) return true;
        return false;
    }
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return false;
    for (const Tween* t : it->second)
        if (t->IsRunning()) return true;
    return false;
}

// Includes tweens still waiting for their delay, but not those cancelled and waiting for the
// sweep.
size_t Tweens::Count() const {
    size_t n = 0;
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list) n += t->IsRunning();
    return n;
}

Vec3 CurvePoint(const std::vector<Vec3>& pts, float t) {
    if (pts.empty()) return {};
    if (pts.size() == 1) return pts[0];
    // An ease that goes outside 0..1 therefore stops at the ends of the curve.
    t = Clamp01(t);
    const size_t segments = pts.size() - 1;
    // Each segment gets an equal share of t, whatever its length. With 5 points, t = 0.625 gives f
    // = 2.5: segment 2, halfway along.
    float f = t * static_cast<float>(segments);
    // At t = 1 f equals the segment count; the clamp picks the last segment with u = 1, which is
    // the last point.
    size_t i = std::min(static_cast<size_t>(f), segments - 1);
    float u = f - static_cast<float>(i);
    const Vec3& p1 = pts[i];
    const Vec3& p2 = pts[i + 1];
    // The end segments lack an outer neighbour, so the end point stands in for it.
    const Vec3& p0 = i == 0 ? p1 : pts[i - 1];
    const Vec3& p3 = i + 2 < pts.size() ? pts[i + 2] : p2;
    float u2 = u * u, u3 = u2 * u;
    // Gives a1 at u = 0 and a2 at u = 1, so the curve passes through its points. For 0, 0, 1, 1 at
    // u = 0.5 it gives 0.5.
    auto axis = [&](float a0, float a1, float a2, float a3) {
        return 0.5f * (2 * a1 + (-a0 + a2) * u + (2 * a0 - 5 * a1 + 4 * a2 - a3) * u2 +
                       (-a0 + 3 * a1 - 3 * a2 + a3) * u3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y),
            axis(p0.z, p1.z, p2.z, p3.z)};
}

}  // namespace engine
