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

    void OnClickNEtworkBTn();
    void openCanNOtPlayScreen();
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
// Registers "SplashScreen".
void RegisterStartupScreens(engine::World& world);

}  // namespace client
