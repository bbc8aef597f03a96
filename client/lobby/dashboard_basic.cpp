/*
 * Builds a small lobby in code and keeps its name and coin texts current. The builder creates the
 * nodes and hands the two text pointers to a component on the canvas, which copies the values from
 * GS on start and on every frame. Registration gives way to a "Dashboard" screen that is already
 * there, so a fuller lobby has to register first to be kept.
 */
#include "client/lobby/dashboard_basic.h"

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

engine::Image* AddImage(engine::Node& parent, const char* name, const char* sprite, float w,
                        float h, float x, float y) {
    engine::Node* n = parent.AddChild(name);
    n->position = {x, y, 0};
    auto* img = n->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->size = {w, h};
    return img;
}

// The text starts without content; the caller uses the returned pointer to fill it or to keep it
// for later updates.
engine::Text* AddText(engine::Node& parent, const char* name, int fontSize, float w, float x,
                      float y, engine::TextAlign align) {
    engine::Node* n = parent.AddChild(name);
    n->position = {x, y, 0};
    auto* t = n->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->bold = true;
    t->align = align;
    // The box is one and a half times the font size high, so size 54 gives 81.
    t->size = {w, fontSize * 1.5f};
    return t;
}

}  // namespace

void BuildBasicDashboard(engine::Node& root) {
    engine::Node* canvas = root.AddChild("Canvas");
    canvas->AddComponent<engine::Canvas>();
    AddImage(*canvas, "Background", "lobby_bg", engine::Canvas::kWidth, engine::Canvas::kHeight, 0,
             0);

    engine::Node* top = canvas->AddChild("TopBar");
    // The bar's images and texts are its children and use y 0, so moving this node moves the whole
    // bar.
    top->position = {0, 845, 0};
    AddImage(*top, "TopBarBg", "lobby_topbar", 1080, 230, 0, 0);
    AddImage(*top, "Avatar", "lobby_avatar_default", 140, 140, -430, 0);
    auto* name = AddText(*top, "userName", 54, 420, -140, 0, engine::TextAlign::Left);
    AddImage(*top, "CoinIcon", "lobby_coin", 80, 80, 190, 0);
    auto* chips = AddText(*top, "userChips", 54, 260, 380, 0, engine::TextAlign::Left);
    chips->color = engine::Color::Hex("#ffe37a");

    AddImage(*canvas, "Logo", "lobby_logo", 820, 420, 0, 200);
    auto* hint = AddText(*canvas, "Welcome", 48, 1000, 0, -420, engine::TextAlign::Center);
    hint->text = "Welcome to Ludo!";

    // Refresh checks both pointers, so it writes nothing through them until the next two lines
    // have set them.
    auto* dash = canvas->AddComponent<BasicDashboard>();
    dash->userName = name;
    dash->userChips = chips;
}

void BasicDashboard::Start() {
    platform::SetNeverSleep(true);
    Refresh();
}

void BasicDashboard::Update() {
    // The coin balance changes under the lobby ("UC"); a text set each frame costs nothing.
    Refresh();
}

void BasicDashboard::Refresh() {
    // Without GS the texts keep what they last showed.
    if (!GS::Inst) return;
    if (userName) userName->text = GS::Inst->userinfo.Name;
    // Up to 15 significant digits with no trailing zeros: 1500 shows as "1500" and 12.5 as "12.5".
    // From 10^15 on, the format switches to an exponent.
    if (userChips) userChips->text = fmt::format("{:.15g}", GS::Inst->userinfo.Chips);
}

void RegisterBasicDashboard(engine::World& world) {
    if (world.HasScreen("Dashboard")) return;
    world.RegisterScreen("Dashboard", BuildBasicDashboard);
}

}  // namespace client
