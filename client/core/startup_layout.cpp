// The start-up screen's tree: the splash with its two panels, and (once per run) the persistent
// overlay with the configuration, the loading overlay, the alert, the update, migration and
// maintenance screens.

#include "client/core/alert_popup.h"
#include "client/core/app_migration_popup.h"
#include "client/core/automation_state.h"
#include "client/core/config_server.h"
#include "client/core/dont_destroy_onload.h"
#include "client/core/gs.h"
#include "client/core/in_app_update_manager.h"
#include "client/core/load_asset_bundle.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/core/network_check.h"
#include "client/core/platform_calls.h"
#include "client/core/splash_screen.h"
#include "client/core/startup_services.h"
#include "client/core/stored_settings_wait.h"
#include "client/core/version_update.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

using engine::Color;
using engine::Node;
using engine::Vec3;

// Zero scale is how these screens hide a panel: the node and its components stay in the tree, and
// a scale of one shows it again.
const Vec3 kHidden{0, 0, 0};

// Returns the component, not the node; callers go through node() to place it. An empty `sprite`
// serves for plain colour fills.
engine::Image* AddImage(Node* parent, const char* name, const char* sprite, float w, float h,
                        Color color = Color::White()) {
    Node* n = parent->AddChild(name);
    auto* img = n->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->size = {w, h};
    img->color = color;
    return img;
}

engine::Text* AddText(Node* parent, const char* name, const std::string& text, int fontSize,
                      float w, float h, Color color = Color::White()) {
    Node* n = parent->AddChild(name);
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = {w, h};
    t->color = color;
    return t;
}

// Returns the button's node, because callers scale or move the whole button, label included.
Node* AddButton(Node* parent, const char* name, const char* sprite, const std::string& label,
                Vec3 at, std::function<void(const std::string&)> onClick) {
    engine::Image* img = AddImage(parent, name, sprite, 300, 110);
    Node* n = img->node();
    n->position = at;
    auto* b = n->AddComponent<engine::Button>();
    b->onClick = std::move(onClick);
    AddText(n, "Label", label, 46, 280, 90)->bold = true;
    return n;
}

// A dimmed full-screen blocker under a popup, so taps do not reach the screen behind.
void AddBlocker(Node* popup) {
    // Callers add the blocker before the panel: later siblings draw above earlier ones, so the
    // other order would dim the panel too.
    auto* dim = AddImage(popup, "Dim", "", engine::Canvas::kWidth, engine::Canvas::kHeight,
                         Color::Hex("#00000099"));
    dim->raycastTarget = true;
}

// `y` is where the panel rests at first. The sliding popups pass their closed position, so the
// first opening has a distance to slide.
Node* AddPanel(Node* parent, const char* name, float w, float h, float y) {
    engine::Image* img = AddImage(parent, name, "popup_panel", w, h);
    img->node()->position = {0, y, 0};
    img->raycastTarget = true;
    return img->node();
}

// Children are added back to front: colour, art, logo, then the two hidden notices.
void BuildSplash(Node& root) {
    Node* canvas = root.AddChild("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // A plain colour under the art, for a build without its archive.
    AddImage(canvas, "BackgroundColor", "", engine::Canvas::kWidth, engine::Canvas::kHeight,
             Color::Hex("#f57c00"));
    AddImage(canvas, "Background", "splash_bg", engine::Canvas::kWidth, engine::Canvas::kHeight,
             Color::White());
    engine::Image* logo = AddImage(canvas, "splashLogo", "splash_logo", 760, 760);
    logo->node()->position = {0, 180, 0};
    // The 760 by 760 box only bounds the logo; the art keeps its own proportions inside it.
    logo->preserveAspect = true;

    Node* splashNode = canvas->AddChild("SplashScreen");
    // The panels are built before the component so that it finds them when it wakes.
    Node* notice = canvas->AddChild("NetworkCheck");
    notice->scale = kHidden;
    AddBlocker(notice);
    Node* nPanel = AddPanel(notice, "Panel", 860, 560, 0);
    AddText(nPanel, "Title", "No Internet", 64, 760, 100, Color::Hex("#7a2e00"))->bold = true;
    // AddText's result was used up on setting bold, so the title is found again by name to move
    // it. Renaming the node means changing this path as well.
    nPanel->FindPath("Title")->position = {0, 170, 0};
    AddText(nPanel, "Message", "Please check your internet connection and try again.", 42, 740, 160,
            Color::Hex("#5a3a1a"));

    Node* cannot = canvas->AddChild("CanNotPlay");
    cannot->scale = kHidden;
    AddBlocker(cannot);
    Node* cPanel = AddPanel(cannot, "Panel", 860, 520, 0);
    AddText(cPanel, "Message", "This game can not be played on this device.", 46, 740, 200,
            Color::Hex("#5a3a1a"));

    // The SplashScreen methods that scale these panels test the pointers first, so a panel left
    // unset is skipped.
    auto* splash = splashNode->AddComponent<SplashScreen>();
    splash->CanNotPlay = cannot;
    splash->splashLogo = logo;
    splash->networkNotice = notice;
    // Added after the component because the click handler captures its pointer.
    AddButton(nPanel, "NetworkOk", "popup_button_green", "OK", {0, -170, 0},
              [splash](const std::string&) { splash->OnClickNEtworkBTn(); });
}

// The download line shares the buttons' row at y = -180. It starts hidden, and
// VersionUpdate::OnClickBtn("ok") swaps it in as it hides both buttons.
void BuildVersionUpdate(Node* overlay) {
    Node* screen = overlay->AddChild("VersionUpdate");
    screen->scale = kHidden;
    AddBlocker(screen);
    Node* panel = AddPanel(screen, "Bg_VersionUpdate", 900, 640, VersionUpdate::kClosedY);
    AddImage(panel, "Icon", "update_icon", 200, 200)->node()->position = {0, 260, 0};
    AddText(panel, "Title", "Update Available", 64, 800, 100, Color::Hex("#7a2e00"))->bold = true;
    panel->FindPath("Title")->position = {0, 110, 0};
    AddText(panel, "Message", "A new version of Ludo is ready. Update now to keep playing.", 40,
            780, 140, Color::Hex("#5a3a1a"))
        ->node()
        ->position = {0, 0, 0};
    engine::Text* download = AddText(panel, "appDownloadText", "Downloading the new version...", 42,
                                     780, 90, Color::Hex("#1f7a1f"));
    download->node()->position = {0, -180, 0};
    download->node()->scale = kHidden;

    // The component sits on the screen node, not on the panel: VersionUpdate scales its own node
    // to hide blocker and panel together, while the slide moves the panel alone.
    auto* vu = screen->AddComponent<VersionUpdate>();
    vu->panel = panel;
    vu->appDownloadText = download->node();
    vu->notNowBtn = AddButton(panel, "Btn_NotNow", "popup_button_grey", "Not Now", {-200, -180, 0},
                              [vu](const std::string&) { vu->OnClickBtn("notnow"); });
    // Not Now at x = -200 and Update at x = 100 are 300 apart, exactly one button width, so they
    // meet without overlapping. OpenVersionUpdate sets this same x = 100 for an optional update
    // and 0 for a forced one, so a change here has to be made there too.
    vu->okBtn = AddButton(panel, "Btn_Ok", "popup_button_green", "Update", {100, -180, 0},
                          [vu](const std::string&) { vu->OnClickBtn("ok"); });
}

void BuildAppMigration(Node* overlay) {
    Node* screen = overlay->AddChild("AppMigrationPopup");
    screen->scale = kHidden;
    AddBlocker(screen);
    Node* panel = AddPanel(screen, "Panel", 900, 600, 0);
    engine::Text* line = AddText(panel, "appMigration",
                                 "Ludo has moved to a new app. Install it to keep your coins.", 42,
                                 780, 200, Color::Hex("#5a3a1a"));
    line->node()->position = {0, 90, 0};
    // Takes the same spot as the Update button below, so only one of the two should be visible at
    // a time; the button is the one that starts visible.
    engine::Text* notice = AddText(panel, "updateText", "Installing the new app...", 42, 780, 90,
                                   Color::Hex("#1f7a1f"));
    notice->node()->position = {0, -170, 0};
    notice->node()->scale = kHidden;
    auto* popup = screen->AddComponent<AppMigrationPopup>();
    popup->appMigration = line;
    popup->updateText = notice->node();
    popup->updateButton =
        AddButton(panel, "updateButton", "popup_button_green", "Update", {0, -170, 0},
                  [popup](const std::string&) { popup->OnClickMigrationUpdate(); });
}

// No button is built here, so the panel itself offers the player no way to dismiss it, and the
// blocker keeps taps from the screen behind.
void BuildMaintenance(Node* overlay) {
    Node* screen = overlay->AddChild("MaintenanceMode");
    screen->scale = kHidden;
    AddBlocker(screen);
    Node* panel = AddPanel(screen, "Bg_MaintenanceMode", 900, 760, MaintenanceMode::kClosedY);
    AddImage(panel, "Icon", "maintenance_icon", 240, 240)->node()->position = {0, 220, 0};
    AddText(panel, "Title", "Under Maintenance", 64, 800, 100, Color::Hex("#7a2e00"))->bold = true;
    panel->FindPath("Title")->position = {0, 40, 0};
    AddText(panel, "Message", "We are making Ludo better. Please come back in a little while.", 40,
            780, 160, Color::Hex("#5a3a1a"))
        ->node()
        ->position = {0, -120, 0};
    screen->AddComponent<MaintenanceMode>()->panel = panel;
}

void BuildAlert(Node* overlay) {
    Node* screen = overlay->AddChild("AlertPopUP");
    screen->scale = kHidden;
    AddBlocker(screen);
    Node* panel = AddPanel(screen, "Panel", 860, 520, 0);
    // Starts empty; the component receives the text through msgText below.
    engine::Text* msg = AddText(panel, "msgText", "", 44, 760, 220, Color::Hex("#5a3a1a"));
    msg->node()->position = {0, 60, 0};
    auto* alert = screen->AddComponent<AlertPopUP>();
    alert->msgText = msg;
    AddButton(panel, "Btn_Okay", "popup_button_green", "Okay", {0, -160, 0},
              [alert](const std::string&) { alert->OnClickOkayButton(); });
}

// Unlike the popups, the dimmer is an Image on the overlay's own node, not a "Dim" child.
// LudoLoading is handed no pointers here, so check how it finds "LoaderImage" and "text" before
// renaming them.
void BuildLoading(Node* overlay) {
    Node* loading = overlay->AddChild("LudoLoading");
    loading->scale = kHidden;
    auto* dim = loading->AddComponent<engine::Image>();
    dim->color = Color::Hex("#000000aa");
    dim->size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    dim->raycastTarget = true;
    AddImage(loading, "LoaderImage", "loading_spinner", 200, 200);
    AddText(loading, "text", "", 48, 900, 80)->node()->position = {0, -170, 0};
    loading->AddComponent<LudoLoading>();
}

// The services are components of the kept node itself and the popups are its children, so hiding a
// popup by scale leaves the services alone.
void BuildPersistentOverlay(Node& root) {
    Node* keep = root.AddChild("Dont_Destroy_onload");
    auto* canvas = keep->AddComponent<engine::Canvas>();
    (void)canvas;
    keep->order = 100;  // above every screen's canvas
    keep->AddComponent<Dont_Destroy_onload>();
    keep->AddComponent<NetworkCheck>();
    keep->AddComponent<LoadAssetBundle>();
    keep->AddComponent<InAppUpdateManager>();
    // BuildSplashScreen takes Config_Server::Inst as the sign that this overlay exists, so this
    // component has to stay part of it.
    keep->AddComponent<Config_Server>();
    BuildVersionUpdate(keep);
    BuildAppMigration(keep);
    BuildMaintenance(keep);
    BuildAlert(keep);
    BuildLoading(keep);  // last: drawn above the popups
}

}  // namespace

// Runs on each load of the start-up screen. The splash is built anew each time, while the overlay
// is built only if it does not exist yet.
void BuildSplashScreen(engine::Node& root) {
    engine::World& world = root.world();
    CreateGlobalState(world);
    BuildSplash(root);
    // Inst is set in SplashScreen::Awake, so this relies on the component having woken inside
    // BuildSplash; otherwise the offer is left out.
    if (SplashScreen::Inst) BuildOfflineOffer(root, *SplashScreen::Inst);
    // Without this test, coming back to the start-up screen would add a second overlay with a
    // second set of services and popups.
    if (!Config_Server::Inst) BuildPersistentOverlay(root);
    // The archive opens before the first frame is drawn, so the splash shows its art at once and
    // never asks for a picture with no archive to take it from.
    if (LoadAssetBundle::Inst) LoadAssetBundle::Inst->OpenArchive("ludoassetbundle");
    CreateStartupServices(world);
}

// Only registers: the tree is built when the world loads the screen by name. "SplashScreen" must
// match the name that StartScreenName returns and StoredSettingsWait::Update loads.
void RegisterStartupScreens(engine::World& world) {
    platform::RegisterPluginStandIns();
    RegisterAutomationState();
    world.RegisterScreen("SplashScreen", [](engine::Node& root) { BuildSplashScreen(root); });
    RegisterStoredSettingsWait(world);
}

}  // namespace client
