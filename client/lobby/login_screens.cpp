/*
 * Lays out the "Login" screen in code and ties the sign-in area into the program.
 * RegisterSignInScreens hands over BuildLogin as the builder of "Login", registers the first lobby
 * and adds a start-up service that runs CreateSignInServices. No button on the screen acts by
 * itself: each click goes by name to the one Login component on the canvas.
 */
#include "client/lobby/login_screens.h"

#include "client/core/startup_services.h"
#include "client/lobby/dashboard_basic.h"
#include "client/lobby/google_login_listener.h"
#include "client/lobby/login.h"
#include "client/lobby/login_proccess.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

// The click handler keeps a bare pointer to `login`, so that component must live as long as the
// button; both hang under the same canvas. `labelX` moves only the label inside the 680 wide
// button, as the Google button does with 80.
engine::Node* AddButton(engine::Node& parent, const char* name, const char* sprite,
                        const char* label, float y, float labelX, int fontSize, Login* login) {
    engine::Node* n = parent.AddChild(name);
    n->position = {0, y, 0};
    auto* img = n->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->size = {680, 210};
    auto* btn = n->AddComponent<engine::Button>();
    btn->onClick = [login](const std::string& btnName) { login->OnClickButton(btnName); };
    auto* text = n->AddChild("Label")->AddComponent<engine::Text>();
    text->text = label;
    text->fontSize = fontSize;
    text->bold = true;
    text->size = {560, 90};
    text->node()->position = {labelX, 8, 0};
    return n;
}

// A link has no image, so the button is given its own touch area, 420 by 70, a little taller than
// the 60 of its text.
engine::Node* AddLink(engine::Node& parent, const char* name, const char* label, float x, float y,
                      Login* login) {
    engine::Node* n = parent.AddChild(name);
    n->position = {x, y, 0};
    auto* text = n->AddComponent<engine::Text>();
    text->text = label;
    text->fontSize = 36;
    text->color = engine::Color::Hex("#fff4c2");
    text->size = {420, 60};
    auto* btn = n->AddComponent<engine::Button>();
    btn->size = {420, 70};
    btn->onClick = [login](const std::string& btnName) { login->OnClickButton(btnName); };
    return n;
}

void BuildLogin(engine::Node& root) {
    engine::Node* canvas = root.AddChild("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* bg = canvas->AddChild("Background")->AddComponent<engine::Image>();
    bg->sprite = "lobby_bg";
    bg->size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    auto* logo = canvas->AddChild("Logo")->AddComponent<engine::Image>();
    logo->sprite = "lobby_logo";
    logo->size = {820, 420};
    logo->node()->position = {0, 380, 0};

    // Must exist before the buttons and links, because their handlers capture this pointer.
    auto* login = canvas->AddComponent<Login>();
    AddButton(*canvas, "Guest", "lobby_btn_green", "Play as Guest", -180, 0, 54, login);
    AddButton(*canvas, "Google", "lobby_btn_google", "Sign in with Google", -400, 80, 40, login);
    AddLink(*canvas, "TermsCondition", "Terms & Conditions", -250, -580, login);
    AddLink(*canvas, "PrivacyPolicy", "Privacy Policy", 250, -580, login);
}

}  // namespace

// The login component is made last, so the request builder, the dispatcher and the Google listener
// are already there when it begins to watch for an open connection.
void CreateSignInServices(engine::World& world) {
    CreateSocketEventManager(world);
    CreateSocketEventReceiver(world);
    CreateGoogleLoginListener(world);
    CreateLoginProccess(world);
}

void RegisterSignInScreens(engine::World& world) {
    world.RegisterScreen("Login", BuildLogin);
    RegisterBasicDashboard(world);
    // The long-lived sign-in components come with the start-up screen and stay for the run.
    AddStartupService([](engine::World& w) { CreateSignInServices(w); });
}

}  // namespace client
