/*
 * Holds the game at a plain notice until the stored settings have been read, then loads the
 * start-up screen. StartScreenName chooses the first screen and the notice's component repeats the
 * test on each update; both use SettingsRead, so they agree on when start-up may go on. The notice
 * has to be registered before it can be loaded by name.
 */
#include "client/core/stored_settings_wait.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

constexpr const char* kScreen = "StoredSettingsWait";

// No current settings object counts as read: there is nothing to wait for, and the notice would
// otherwise stay up.
bool SettingsRead() {
    const engine::Settings* s = engine::Settings::Current();
    return !s || s->Loaded();
}

engine::Text* AddLine(engine::Node& parent, const char* name, const char* text, int size, float y,
                      float h, bool bold) {
    engine::Node* n = parent.AddChild(name);
    n->position = {0, y, 0};
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->size = {900, h};
    t->color = engine::Color::White();
    t->bold = bold;
    return t;
}

// Uses only a colour and text, no sprites, since the archive is not opened until
// BuildSplashScreen.
void Build(engine::Node& root) {
    engine::Node* canvas = root.AddChild("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* bg = canvas->AddComponent<engine::Image>();
    bg->color = engine::Color::Hex("#1c1440");
    bg->size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    AddLine(*canvas, "SettingsWaitTitle", "Reading your account...", 60, 120, 100, true);
    AddLine(*canvas, "SettingsWaitMessage",
            "Another program is using this game's settings file.\nYour account is kept: the game "
            "goes on by itself as soon as the file is free.",
            40, -60, 220, false);
    canvas->AddComponent<StoredSettingsWait>();
}

}  // namespace

void StoredSettingsWait::Start() {
    engine::log::Info("start-up: waiting for the stored settings, which another program holds");
}

void StoredSettingsWait::Update() {
    if (leaving_ || !SettingsRead()) return;
    // Set before the load, so later updates of this component do not request the screen again.
    leaving_ = true;
    engine::log::Info("start-up: the stored settings are read");
    world().LoadScreen("SplashScreen");
}

const char* StartScreenName() {
    return SettingsRead() ? "SplashScreen" : kScreen;
}

void RegisterStoredSettingsWait(engine::World& world) {
    world.RegisterScreen(kScreen, [](engine::Node& root) { Build(root); });
}

}  // namespace client
