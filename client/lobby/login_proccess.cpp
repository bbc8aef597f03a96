#include "client/lobby/login_proccess.h"

#include "client/core/gs.h"
#include "client/lobby/lobby_routes.h"
#include "client/lobby/login_plugin.h"
#include "client/net/other_areas.h"
#include "client/net/screen_switch.h"
#include "client/net/socket_event_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

LoginProccess* LoginProccess::Inst = nullptr;

namespace {

engine::Settings* Prefs() {
    return engine::Settings::Current();
}

std::string Stored(const char* key) {
    return Prefs() ? Prefs()->GetString(key, "") : std::string();
}

bool NoLogin(const std::string& ult) {
    return ult.empty() || ult == "null";
}

void Send(const messages::ClientRequest& request) {
    link::SendData(request);
}

// Until the first sign-in reply fills the user record it is empty; a re-login then speaks for the
// stored user, or the server would make a new guest of a known player (and the reply would
// overwrite the stored id: coins and history gone).
std::string ReLoginId(const GS::UserData& u) {
    if (!u.ID.empty()) return u.ID;
    if (std::string stored = Stored("UID"); !stored.empty()) return stored;
    return LoginProccess::Inst ? LoginProccess::Inst->ID : std::string();
}

std::string ReLoginType(const GS::UserData& u) {
    if (!u.Ult.empty()) return u.Ult;
    if (std::string stored = Stored("ULT"); !stored.empty()) return stored;
    return LoginProccess::Inst ? LoginProccess::Inst->Ult : std::string();
}

}  // namespace

void LoginProccess::Awake() {
    if (!engine::KeepFirstInstance(Inst, this)) return;
    RegisterLobbyRoutes();
    ID = Stored("UID");
    Ult = Stored("ULT");
    link::SubscribeSocketOpen(this, [this] { OnGetCallFromSocketOpen(); });
    // The sign-in need not wait for the next tick of the 1-second check: the connection says
    // when it opens. The check stays as the fallback and stops at the first call that signs in.
    link::SubscribeSocketConnected(this, [this] {
        if (IsChecking()) CheckAndLogin();
    });
}

void LoginProccess::Start() {
    if (Inst != this) return;
    check_ = InvokeRepeating(1.0, 1.0, [this] { CheckAndLogin(); });
    CheckAndLogin();
}

void LoginProccess::OnDestroy() {
    if (Inst == this) {
        link::UnsubscribeSocketOpen(this);
        link::UnsubscribeSocketConnected(this);
    }
    engine::ReleaseInstance(Inst, this);
}

void LoginProccess::CheckAndLogin() {
    // Any message moves the state from Connect to Running; an open connection is ready either
    // way, or a message arriving before the first check would keep the user signed out.
    if (!link::SocketIsOpen()) return;
    if (NoLogin(Ult))
        LoginGuest();
    else if (Ult == "google")
        GoogleLogin();
    else if (Ult != "apple")
        LoginGuest();
    else
        OpenLoginScreenFromStartUp();
    check_.Stop();
}

void LoginProccess::OpenLoginScreenFromStartUp() {
    if (world().screenName() != "SplashScreen") return;
    StartRoutine(loadScene("Login"));
}

void LoginProccess::LoginGuest() {
    if (!SocketEventManager::Inst) {
        link::Skipped("SocketEventManager.SignUp");
        return;
    }
    const SocketEventManager& sem = *SocketEventManager::Inst;
    if (NoLogin(Ult)) {
        // A game on this device stays on screen; the lobby comes with its end.
        if (!(GS::Inst && GS::Inst->localTable)) StartRoutine(loadScene("Dashboard"));
        Send(sem.SignUp("", "", "", "", "", "", "guest", false));
    } else {
        Send(sem.SignUp("", ID, "", "", "", "", Ult, false));
    }
}

void LoginProccess::GoogleLogin() {
    login_plugin::Call("loginWithGoogleSilently");
}

void LoginProccess::LogOut() {
    Ult.clear();
    if (auto* prefs = Prefs()) prefs->DeleteAll();
    if (GS::Inst) {
        GS::Inst->userinfo.ID.clear();
        GS::Inst->userinfo.Ult.clear();
        GS::Inst->userinfo.MobileNo.clear();
        GS::Inst->userinfo.Email.clear();
    }
    if (auto* prefs = Prefs()) {
        prefs->SetString("SIGNOUT", "true");
        prefs->SetString("SSN", "");
        prefs->SetString("ULT", "");
    }
}

void LoginProccess::OnGetCallFromSocketOpen() {
    StartRoutine(setSP());
}

engine::Routine LoginProccess::setSP() {
    if (Ult.empty()) {
        CheckAndLogin();
        co_return;
    }
    co_await engine::Seconds(2);
    const std::string screen = world().screenName();
    // The start-up screen is not skipped: a sign-up sent there before the drop may never have
    // been answered.
    if (screen != "Login" && SocketEventManager::Inst && GS::Inst) {
        const SocketEventManager& sem = *SocketEventManager::Inst;
        const GS::UserData& u = GS::Inst->userinfo;
        if (Ult == "google")
            Send(sem.GoogleSignUp("", ID, Stored("GoogleID"), Stored("GoogleEMAIL"), "google", "",
                                  ""));
        else if (Ult != "FB")
            Send(sem.SignUp("", ReLoginId(u), "", "signup", u.MobileNo, u.Email, ReLoginType(u),
                            false));
    }
    if (screen == "Login") LogOut();
}

engine::Routine LoginProccess::loadScene(std::string sceneName) {
    ScreenSwitch on(sceneName);
    if (on.joined()) co_return;
    co_await engine::ReleaseUnusedAssets();
    co_await on.Pause(kSwitchPause);
    world().LoadScreen(sceneName);
}

LoginProccess* CreateLoginProccess(engine::World& world) {
    if (LoginProccess::Inst) return LoginProccess::Inst;
    engine::Node* node = world.persistentRoot().AddChild("LoginProccess");
    node->DontDestroyOnLoad();
    return node->AddComponent<LoginProccess>();
}

}  // namespace client
