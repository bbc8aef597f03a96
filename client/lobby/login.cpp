/*
 * Routes the sign-in screen's button names to their actions: the guest button sends a sign-up
 * request over the game connection, Google goes to the login plugin, and the two legal links open
 * addresses held in GS. Google's answer is not handled here; the plugin delivers it to the object
 * named by login_plugin::kReceiver.
 */
#include "client/lobby/login.h"

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/lobby/login_plugin.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"

namespace client {

Login* Login::Inst = nullptr;

void Login::Awake() {
    Inst = this;
    platform::SetNeverSleep(true);
}

void Login::Start() {
    link::CloseLoadingScreen();
}

void Login::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void Login::guestCalling() {
    if (!SocketEventManager::Inst) {
        link::Skipped("SocketEventManager.SignUp");
        return;
    }
    link::SendData(SocketEventManager::Inst->SignUp("", "", "", "", "", "", "guest", false));
}

// The two links need GS for their addresses; while it does not exist, tapping them does nothing.
void Login::LoginAction(const std::string& login) {
    if (login == "Google")
        GoogleLogin("GOOGLE");
    else if (login == "TermsCondition" && GS::Inst)
        platform::OpenURL(GS::Inst->termsAndConditon);
    else if (login == "PrivacyPolicy" && GS::Inst)
        platform::OpenURL(GS::Inst->privacyPolicy);
}

void Login::GoogleLogin(const std::string& ActionName) {
    if (ActionName == "GOOGLE")
        login_plugin::Call("loginWithGoogle");
    else if (ActionName == "GoogleSilently")
        login_plugin::Call("loginWithGoogleSilently");
}

void Login::OnClickButton(const std::string& btnName) {
    if (btnName == "Guest")
        guestCalling();
    else
        LoginAction(btnName);
}

}  // namespace client
