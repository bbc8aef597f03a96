// The start-up's way out of the wait when it finds no internet or no game server: a notice with
// "PlayOffline", above the loading overlay, that opens the lobby with only the local games.
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/splash_screen.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

engine::Text* AddLabel(engine::Node& parent, const char* name, const std::string& text, int size,
                       engine::Vec3 pos, engine::Size box, engine::Color color) {
    engine::Node* n = parent.AddChild(name);
    n->position = pos;
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->size = box;
    t->color = color;
    t->bold = true;
    return t;
}

}  // namespace

void BuildOfflineOffer(engine::Node& root, SplashScreen& splash) {
    engine::Node* offer = root.AddChild("OfflineOffer");
    offer->AddComponent<engine::Canvas>();
    offer->order = 101;  // above the loading overlay that says the internet is missing
    offer->scale = {0, 0, 0};
    engine::Node* panel = offer->AddChild("Panel");
    panel->position = {0, -560, 0};
    auto* bg = panel->AddComponent<engine::Image>();
    bg->sprite = "popup_panel";
    bg->size = {860, 380};
    bg->raycastTarget = true;
    AddLabel(*panel, "Message",
             "No connection to the game server.\nYou can still play on this device.", 38,
             {0, 80, 0}, {780, 130}, engine::Color::Hex("#5a3a1a"));
    engine::Node* button = panel->AddChild("PlayOffline");
    button->position = {0, -90, 0};
    auto* img = button->AddComponent<engine::Image>();
    img->sprite = "popup_button_green";
    img->size = {420, 120};
    button->AddComponent<engine::Button>()->onClick = [&splash](const std::string&) {
        splash.OnClickPlayOffline();
    };
    AddLabel(*button, "Label", "Play offline", 46, {0, 4, 0}, {400, 110}, engine::Color::White());
    splash.offlineOffer = offer;
}

void SplashScreen::OnClickPlayOffline() {
    engine::log::Info("start-up: playing offline");
    if (GS::Inst) GS::Inst->offlineMode = true;
    CloseLoadingScreen();
    world().LoadScreen("Dashboard");
}

}  // namespace client
