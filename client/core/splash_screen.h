#pragma once

// SplashScreen: the start-up screen's component. Fixes the screen settings, runs the one-shot
// internet probe and holds the network notice (child "NetworkCheck") and the cannot-play panel.

#include <string>

#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class Node;
class Image;
}  // namespace engine

namespace client {

class SplashScreen : public engine::Component {
  public:
    static SplashScreen* Inst;

    engine::Node* CanNotPlay = nullptr;  // hidden at start
    engine::Image* splashLogo = nullptr;
    engine::Node* networkNotice = nullptr;  // the child panel "NetworkCheck"
    engine::Node* offlineOffer = nullptr;   // "OfflineOffer", shown when the probe fails

    void OnClickNEtworkBTn();
    void openCanNOtPlayScreen();
    // "PlayOffline": the lobby opens with only the games played on this device.
    void OnClickPlayOffline();
    // The probe's address: the build's setting, by default the configuration endpoint (the
    // public internet may be out of reach).
    static std::string ProbeUrl();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine CheckInternet();
};

// Builds the start-up screen: the splash, and once per run the long-lived services (global state,
// configuration, overlay and popups, socket connection) and those other areas add.
void BuildSplashScreen(engine::Node& root);
// The notice that offers "PlayOffline" (hidden until the probe fails), on its own canvas.
void BuildOfflineOffer(engine::Node& root, SplashScreen& splash);
// Registers "SplashScreen".
void RegisterStartupScreens(engine::World& world);

}  // namespace client
