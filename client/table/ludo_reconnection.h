#pragma once

// LudoReconnection: what the app does when it goes to the background and comes back. Leaving
// from the lobby marks the run as killed ("KILL"); coming back on the table asks the server where
// the table stands ("RJT" from play) under "Reconnecting.." and holds back the turn events until
// the answer has been applied. One copy for the whole run (CreateLudoReconnection).

#include "engine/component.h"

namespace engine {
class World;
}

namespace client {

class LudoReconnection : public engine::Component {
  public:
    static LudoReconnection* Inst;

    // The app goes to the background (true) or comes back (false).
    void OnApplicationPause(bool pause) override;

  protected:
    void Awake() override;
    void OnDestroy() override;
};

// Makes it on a persistent node (once; a second call returns the live one).
LudoReconnection* CreateLudoReconnection(engine::World& world);

}  // namespace client
