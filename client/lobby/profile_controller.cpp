#include "client/lobby/profile_controller.h"

#include "client/core/gs.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/login_plugin.h"
#include "client/lobby/profile_progress.h"
#include "client/services/img_loader.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

ProfileController* ProfileController::Inst = nullptr;

void ProfileController::Awake() {
    Inst = this;
}

void ProfileController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void ProfileController::OnClickButton(const std::string& btnName) {
    if (btnName == "OpenScreen") {
        ShowProfile();
        OpenLobbyPopup(bg, popup);
        if (ProfileProgress::Inst) ProfileProgress::Inst->OnProfileOpened();
    } else if (btnName == "CloseScreen") {
        CloseLobbyPopup(bg, popup);
    } else if (btnName == "GoogleLogin") {
        GoogleLogin("GOOGLE");
    }
    // "AppleLogin" and any other name: nothing.
}

void ProfileController::ShowProfile() {
    if (!GS::Inst) return;
    if (uNameText) uNameText->text = GS::Inst->userinfo.Name;
    if (popup_profileImg && !GS::Inst->userinfo.PicUrl.empty())
        popup_profileImg->LoadIMG(GS::Inst->userinfo.PicUrl, false);
}

// The action names are matched exactly, and an unknown one returns before the plugin is called.
// The popup's own button uses "GOOGLE".
void ProfileController::GoogleLogin(const std::string& ActionName) {
    std::string method;
    if (ActionName == "GOOGLE")
        method = "loginWithGoogle";
    else if (ActionName == "GoogleSilently")
        method = "loginWithGoogleSilently";
    else
        return;
    // The same plugin call as the login screen's; the answer goes to GoogleLoginListener.
    login_plugin::Call(method);
}

}  // namespace client
