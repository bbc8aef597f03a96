/*
 * Receives the login plugin's answers and turns a successful Google sign-in into a sign-up
 * request. Update drains the queue of Java messages and sends each one on by object and method
 * name; those for this object arrive in OnPluginMessage, which picks the handler. Login_success
 * stores the result in the public fields and OnGoogleLogin builds the request from them, so the
 * fields must be set first.
 */
#include "client/lobby/google_login_listener.h"

#include <exception>

#include "client/core/server_value.h"
#include "client/lobby/login_proccess.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"
#include "engine/android_messages.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

GoogleLoginListener* GoogleLoginListener::Inst = nullptr;

void GoogleLoginListener::Awake() {
    engine::KeepFirstInstance(Inst, this);
}

void GoogleLoginListener::Update() {
    // A duplicate that lost to the first instance must not drain the queue, since taking messages
    // removes them for the real receiver.
    if (Inst != this) return;
    for (auto& m : engine::android::TakeJavaMessages())
        SendPluginMessage(world(), m.object, m.method, m.text);
}

void GoogleLoginListener::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// Method names are matched exactly; an unknown one is logged and dropped.
void GoogleLoginListener::OnPluginMessage(const std::string& method, const std::string& arg) {
    if (method == "Login_success")
        Login_success(arg);
    else if (method == "Login_error")
        Login_error(arg);
    else
        engine::log::Error("GoogleLoginListener : no method {}", method);
}

void GoogleLoginListener::Login_success(const std::string& res) {
    try {
        const Json r = Json::parse(res);
        // Valid JSON such as a bare number or a list would still parse. The throw sends it to the
        // same handler as malformed text, before any field has changed.
        if (!r.is_object()) throw std::runtime_error("the sign-in result is not an object");
        if (r.contains("name")) userName = ServerText(r["name"]);
        if (r.contains("ue")) mailId = ServerText(r["ue"]);
        if (r.contains("gid")) googleId = ServerText(r["gid"]);
        if (r.contains("image")) profilepicture = ServerText(r["image"]);
        // The signed ID token proves the account to the game server; a result without one
        // signs in without proof, which a server that checks tokens refuses.
        const std::string idToken = r.contains("idToken") ? ServerText(r["idToken"]) : "";
        if (auto* prefs = engine::Settings::Current()) {
            // The first Google account seen on this device stays the one re-login uses.
            if (!prefs->HasKey("GoogleID")) prefs->SetString("GoogleID", googleId);
            prefs->SetString("GoogleEMAIL", mailId);
        }
        // Assigned on every result, even when empty, so a token from an earlier sign-in is not
        // sent with a new one.
        googleAccessToken = idToken;
        if (LoginProccess::Inst) LoginProccess::Inst->Ult = "google";
        OnGoogleLogin();
    } catch (const std::exception& ex) {
        engine::log::Error("Exception {}", ex.what());
    }
}

// Takes the waiting screen down before the login screen is opened, so that the user can choose
// again.
void GoogleLoginListener::Login_error(const std::string& res) {
    engine::log::Error("Google Login Failed !! {}", res);
    link::CloseLoadingScreen();
    if (LoginProccess::Inst) LoginProccess::Inst->OpenLoginScreenFromStartUp();
}

void GoogleLoginListener::OnGoogleLogin() {
    if (!SocketEventManager::Inst) {
        link::Skipped("SocketEventManager.GoogleSignUp");
        return;
    }
    // Without a login screen the id goes out as an empty text and the request is still sent.
    const std::string id = LoginProccess::Inst ? LoginProccess::Inst->ID : std::string();
    link::SendData(SocketEventManager::Inst->GoogleSignUp(googleAccessToken, id, googleId, mailId,
                                                          "google", userName, profilepicture));
}

GoogleLoginListener* CreateGoogleLoginListener(engine::World& world) {
    if (GoogleLoginListener::Inst) return GoogleLoginListener::Inst;
    engine::Node* node = world.persistentRoot().AddChild("GoogleLoginListener");
    // The node must survive screen changes, as a sign-in answer can arrive after the screen that
    // asked for it has gone.
    node->DontDestroyOnLoad();
    return node->AddComponent<GoogleLoginListener>();
}

}  // namespace client
