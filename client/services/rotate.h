#pragma once

// Rotate keeps its object spinning about the vertical axis at 100 degrees per second of game time
// (a decorative turning element).

#include "engine/component.h"
#include "engine/math.h"

namespace client {

class Rotate : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = 100;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Vec3 angles_{};
};

}  // namespace client
