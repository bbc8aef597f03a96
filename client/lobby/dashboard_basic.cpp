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

engine::Text* AddText(engine::Node& parent, const char* name, int fontSize, float w, float x,
                      float y, engine::TextAlign align) {
    engine::Node* n = parent.AddChild(name);
    n->position = {x, y, 0};
    auto* t = n->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->bold = true;
    t->align = align;
    t->size = {w, fontSize * 1.5f};
    return t;
}

void BuildDashboard(engine::Node& root) {
    engine::Node* canvas = root.AddChild("Canvas");
    canvas->AddComponent<engine::Canvas>();
    AddImage(*canvas, "Background", "lobby_basic_background", engine::Canvas::kWidth,
             engine::Canvas::kHeight, 0, 0);

    engine::Node* top = canvas->AddChild("TopBar");
    top->position = {0, 820, 0};
    AddImage(*top, "TopBarBg", "lobby_basic_topbar", 1040, 200, 0, 0);
    AddImage(*top, "Avatar", "lobby_basic_avatar", 150, 150, -430, 0);
    auto* name = AddText(*top, "userName", 54, 420, -140, 0, engine::TextAlign::Left);
    AddImage(*top, "CoinIcon", "lobby_basic_coin", 90, 90, 190, 0);
    auto* chips = AddText(*top, "userChips", 54, 260, 380, 0, engine::TextAlign::Left);
    chips->color = engine::Color::Hex("#ffe37a");

    AddImage(*canvas, "Logo", "lobby_basic_logo", 820, 820, 0, 120);
    auto* hint = AddText(*canvas, "Welcome", 48, 1000, 0, -420, engine::TextAlign::Center);
    hint->text = "Welcome to Ludo!";

    auto* dash = canvas->AddComponent<BasicDashboard>();
    dash->userName = name;
    dash->userChips = chips;
}

}  // namespace

void BasicDashboard::Start() {
    platform::SetNeverSleep(true);
    Refresh();
}

void BasicDashboard::Update() {
    // The coin balance changes under the lobby ("UC"); a text set each frame costs nothing.
    Refresh();
}

void BasicDashboard::Refresh() {
    if (!GS::Inst) return;
    if (userName) userName->text = GS::Inst->userinfo.Name;
    if (userChips) userChips->text = fmt::format("{:.15g}", GS::Inst->userinfo.Chips);
}

void RegisterBasicDashboard(engine::World& world) {
    if (world.HasScreen("Dashboard")) return;
    world.RegisterScreen("Dashboard", BuildDashboard);
}

}  // namespace client
