/*
 * Builds the node trees that the world creates by template name: the board token, its footprint,
 * the coin and the number strip's cell. Each builder hangs a new subtree under the given parent
 * and returns its top node for the caller to place and fill in. Parts that appear later start at
 * scale zero or disabled, so whoever uses them must turn them on.
 */
#include "client/table/table_templates.h"

#include "client/table/ludo_player.h"
#include "client/table/number_cell.h"
#include "client/table/table_ui_kit.h"

namespace client {

namespace {

using table_ui::AddImage;
using table_ui::AddText;

engine::Node* Token(engine::Node& parent) {
    engine::Node* token = parent.AddChild("Token");
    engine::Image* halo = AddImage(token, "Ring", "table_token_ring", {2.6f, 2.6f}, {0, 0.1f, 0});
    halo->node()->scale = {0, 0, 0};
    AddImage(token, "Shadow", "table_shadow", {1.5f, 0.45f}, {0, -0.1f, 0});
    engine::Image* pic = AddImage(token, "Player_image", "", {1.7f, 2.1f});
    // Moves the picture's origin down towards the token's foot: 0.22 of the 2.1 height is about
    // 0.46 units from the edge, and the pulse scales around that point.
    pic->pivot = {0.5f, 0.22f, 0};
    auto* pulse = pic->node()->AddComponent<engine::AnimationPlayer>();
    engine::AnimationState beat;
    beat.loop = true;
    // The first and last keys are equal, so the loop restarts without a jump. The state sits on
    // the picture's node, leaving ring and shadow unscaled, and nothing here starts it.
    beat.keys = {{0.0f, {1, 1, 1}, {}}, {0.3f, {1.14f, 1.14f, 1}, {}}, {0.6f, {1, 1, 1}, {}}};
    pulse->states["Pulse"] = beat;
    auto* tap = token->AddComponent<engine::Tappable>();
    tap->size = {1.9f, 2.3f};
    auto* player = token->AddComponent<LudoPlayer>();
    // The lambda keeps a raw pointer, which works because the handler and the player are
    // components of the same token node.
    tap->onTap = [player] { player->ClickOnPlayer(""); };
    return token;
}

engine::Node* FootPrint(engine::Node& parent) {
    engine::Image* img = AddImage(&parent, "FootPrint", "table_footprint", {1.3f, 1.3f});
    img->node()->order = 1;
    return img->node();
}

engine::Node* Coin(engine::Node& parent) {
    engine::Image* img = AddImage(&parent, "ChipsPrefab", "table_coin", {64, 64});
    img->node()->scale = {0, 0, 0};
    // Higher than the 50 that AddPopup gives a popup.
    img->node()->order = 60;
    return img->node();
}

engine::Node* NumberEntry(engine::Node& parent) {
    // Sized for the band between the bottom seat panels and the advert banner.
    engine::Image* bg = AddImage(&parent, "NumberCell", "table_number_cell", {96, 96});
    AddText(bg->node(), "diceNumber", "", 52, {90, 70}, {}, engine::Color::Hex("#5a2d0c"), true);
    // At 112 against the cell's 96, the ring reaches 8 units past each side and stays visible
    // around it.
    engine::Image* ring = AddImage(bg->node(), "timer", "table_timer_ring", {112, 112}, {},
                                   engine::Color::Hex("#ff8f00"));
    ring->radialFill = true;
    ring->SetEnabled(false);
    bg->node()->AddComponent<NumberCell>();
    return bg->node();
}

}  // namespace

void RegisterTableTemplates(engine::World& world) {
    world.RegisterTemplate("PlayerPref", Token);
    world.RegisterTemplate("FootPrint", FootPrint);
    world.RegisterTemplate("coinPrefab", Coin);
    world.RegisterTemplate("numberPrefab", NumberEntry);
}

}  // namespace client
