/*
 * Slides the maintenance panel in and out; closing hides the node once the slide time has passed,
 * then takes a player who was on the table screen back to the lobby.
 */
#include "client/core/maintenance_mode.h"

#include "client/core/server_hooks.h"
#include "client/core/slide.h"
#include "engine/log.h"

namespace client {

MaintenanceMode* MaintenanceMode::Inst = nullptr;

void MaintenanceMode::receiveMaintenanceModeEvent(bool mainTenanceValue) {
    if (mainTenanceValue)
        OpenScreenAnimation();
    else
        CloseScreenAnimation();
}

void MaintenanceMode::OpenScreenAnimation() {
    // Cancels a close still in progress, whose timer would otherwise hide the reopened screen.
    hide_.Stop();
    node()->scale = {1, 1, 1};
    SlidePanelTo(panel, kOpenY);
}

void MaintenanceMode::CloseScreenAnimation() {
    SlidePanelTo(panel, kClosedY);
    hide_.Stop();
    hide_ = Invoke(kSlideSeconds, [this] {
        node()->scale = {0, 0, 0};
        AfterClose();
    });
}

void MaintenanceMode::AfterClose() {
    engine::World& w = world();
    if (w.screenName() != "LudoPlay") return;
    if (w.HasScreen("Dashboard"))
        w.LoadScreen("Dashboard");
    else
        engine::log::Error("Dashboard not built yet");
    // Runs even when no Dashboard screen exists.
    ServerHooks::LeaveTable();
}

}  // namespace client
