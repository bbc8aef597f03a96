#pragma once

// Dont_Destroy_onload: marks the part of the start-up screen that outlives screen changes. The
// first copy registers itself and keeps its node alive; a later copy stays an ordinary node.

#include "engine/component.h"

namespace client {

class Dont_Destroy_onload : public engine::Component {
  public:
    static Dont_Destroy_onload* Inst;

  protected:
    void Start() override;
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }
};

}  // namespace client
