#pragma once

// NetworkCheck: the reachability test made before any HTTP request (no request of its own).

#include "engine/component.h"

namespace client {

class NetworkCheck : public engine::Component {
  public:
    static NetworkCheck* Inst;
    // The platform reports mobile data or a local network.
    static bool IsInternetConnection();

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }
};

}  // namespace client
