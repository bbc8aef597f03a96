#pragma once

// MaintenanceMode: the screen that blocks play while the server is under maintenance. Opened at
// start-up by the configuration and by the server's "MAINTENANCE" event, which also closes it.

#include "engine/component.h"

namespace engine {
class Node;
}

namespace client {

class MaintenanceMode : public engine::Component {
  public:
    static MaintenanceMode* Inst;

    engine::Node* panel = nullptr;  // "Bg_MaintenanceMode"

    // true opens the screen, false closes it.
    void receiveMaintenanceModeEvent(bool mainTenanceValue);
    void OpenScreenAnimation();
    void CloseScreenAnimation();

    static constexpr float kOpenY = 345, kClosedY = -400;

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }

  private:
    void AfterClose();
    engine::RoutineHandle hide_;
};

}  // namespace client
