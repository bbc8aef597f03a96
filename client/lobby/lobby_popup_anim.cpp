/*
 * Sets a popup's starting look at once and leaves the movement to the tweens of the node's world.
 * Hidden means a scale of zero, and a null node makes a call do nothing.
 */
#include "client/lobby/lobby_popup_anim.h"

#include "engine/node.h"
#include "engine/world.h"

namespace client {

void OpenLobbyPopup(engine::Node* backdrop, engine::Node* panel) {
    if (!backdrop || !panel) return;
    auto& tweens = backdrop->world().tweens();
    // Closing leaves the backdrop at scale zero, so it returns to full size here and only its
    // alpha is animated.
    backdrop->scale = engine::Vec3::One();
    panel->scale = engine::Vec3::Zero();
    backdrop->alpha = 0;
    tweens.Fade(backdrop, 1, kPopupSeconds);
    tweens.Scale(panel, engine::Vec3::One(), kPopupSeconds, engine::Ease::OutBack);
}

void CloseLobbyPopup(engine::Node* backdrop, engine::Node* panel) {
    if (!backdrop || !panel) return;
    auto& tweens = backdrop->world().tweens();
    tweens.Fade(backdrop, 0, kPopupSeconds);
    tweens.Scale(panel, engine::Vec3::Zero(), kPopupSeconds, engine::Ease::InBack)
        .OnComplete([backdrop] { backdrop->scale = engine::Vec3::Zero(); });
}

void GrowPanel(engine::Node* panel) {
    if (!panel) return;
    panel->world()
        .tweens()
        .Scale(panel, engine::Vec3::One(), 0.2, engine::Ease::Spring)
        .SetDelay(0.1);
}

void ShrinkPanel(engine::Node* panel) {
    if (!panel) return;
    panel->world().tweens().Scale(panel, engine::Vec3::Zero(), 0.1, engine::Ease::InBack);
}

}  // namespace client
