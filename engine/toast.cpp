// The on-screen toast of the desktop: a dark rounded-looking strip with white text at the very
// bottom of the canvas (below the lobby's buttons and the table's power buttons), above every
// other group.

#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine::platform {

void ShowToast(const std::string& text, double seconds) {
    log::Info("toast: {}", text);
    World* world = World::Current();
    if (!world) return;
    if (Node* old = world->persistentRoot().FindPath("Toast")) old->Destroy();
    Node* toast = world->persistentRoot().AddChild("Toast");
    toast->order = 10000;
    toast->AddComponent<Canvas>();
    Node* strip = toast->AddChild("ToastBackground");
    strip->position = {0, -880, 0};
    auto* bg = strip->AddComponent<Image>();
    bg->color = Color{32, 32, 32, 220};
    bg->size = {900, 110};
    auto* label = strip->AddChild("ToastText")->AddComponent<Text>();
    label->text = text;
    label->fontSize = 40;
    label->size = {860, 104};
    label->color = Color::White();
    toast->Destroy(seconds);
}

}  // namespace engine::platform
