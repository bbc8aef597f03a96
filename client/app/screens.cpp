#include "client/app/screens.h"

#include "engine/widgets.h"

namespace client {

void RegisterScreens(engine::World& world) {
    // The start-up screen; the start-up subsystem fills it in.
    world.RegisterScreen("SplashScreen", [](engine::Node& root) {
        engine::Node* canvas = root.AddChild("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto* bg = canvas->AddChild("Background")->AddComponent<engine::Image>();
        bg->color = engine::Color::Hex("#1b3a6b");
        bg->size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
        auto* title = canvas->AddChild("Title")->AddComponent<engine::Text>();
        title->text = "Ludo";
        title->fontSize = 120;
        title->size = {900, 160};
    });
}

}  // namespace client
