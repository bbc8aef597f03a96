#pragma once

// Tweens: move, move along a smooth curve through points, scale, fade, value. A new tween of the
// same kind on the same target replaces the running one (its completion never fires).
//
//   world.tweens().Scale(panel, {1, 1, 1}, 0.3).SetDelay(0.2).SetEase(Ease::Spring)
//       .OnComplete([] { ... });

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/easing.h"
#include "engine/math.h"

namespace engine {

class Node;

enum class TweenKind { Move, MovePath, Scale, Fade, Value, Rotate };

class Tween {
  public:
    Tween& SetDelay(double seconds);
    Tween& SetEase(Ease e);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void(float)> fn);  // Value tweens: the current value

    TweenKind kind() const { return kind_; }
    const void* target() const { return target_; }
    bool IsRunning() const { return !finished_ && !cancelled_; }
    void Cancel() { cancelled_ = true; }

  private:
    friend class Tweens;
    void Begin();
    void Apply(float share);

    TweenKind kind_ = TweenKind::Value;
    const void* target_ = nullptr;
    Node* node_ = nullptr;
    Ease ease_ = Ease::Linear;
    double duration_ = 0;
    double delay_ = 0;
    double elapsed_ = 0;
    bool begun_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    Vec3 fromV_{}, toV_{};
    float fromF_ = 0, toF_ = 0;
    std::vector<Vec3> path_;
    std::function<void()> onComplete_;
    std::function<void(float)> onUpdate_;
};

class Tweens {
  public:
    Tween& Move(Node* node, Vec3 to, double duration, Ease ease = Ease::Linear);
    // Through the given points (the first is usually the start) on a Catmull-Rom curve.
    Tween& MovePath(Node* node, std::vector<Vec3> points, double duration,
                    Ease ease = Ease::Linear);
    Tween& Scale(Node* node, Vec3 to, double duration, Ease ease = Ease::Linear);
    Tween& Rotate(Node* node, Vec3 to, double duration, Ease ease = Ease::Linear);
    Tween& Fade(Node* node, float toAlpha, double duration, Ease ease = Ease::Linear);
    // `key` names the target for the replacement rule (any stable address, or null for none).
    Tween& Value(const void* key, float from, float to, double duration,
                 std::function<void(float)> onUpdate, Ease ease = Ease::Linear);

    // Advances every tween by `dt` game seconds; completions fire in creation order.
    void Step(double dt);
    void StopAll();
    void StopTarget(const void* target);
    bool IsTweening(const void* target) const;
    size_t Count() const;

  private:
    Tween& Add(TweenKind kind, const void* target, Node* node, double duration, Ease ease);
    // The tweens of a target, so that replacing or stopping them never scans every tween: a
    // screen of thousands of nodes is destroyed in time linear in its nodes.
    void Forget(const Tween& t);
    std::vector<Tween*>* OfTarget(const void* target);
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<Tween>> added_;
    std::unordered_map<const void*, std::vector<Tween*>> byTarget_;
    bool stepping_ = false;
};

// A point on the Catmull-Rom curve through `points` at share t (0..1 of the whole curve).
Vec3 CurvePoint(const std::vector<Vec3>& points, float t);

}  // namespace engine
