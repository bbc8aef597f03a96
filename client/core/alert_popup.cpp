/*
 * Shows and hides the popup by scaling its node between full size and nothing, so the component
 * stays reachable through Inst; both message handlers first take down the loading overlay.
 */
#include "client/core/alert_popup.h"

#include "client/core/ludo_loading.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

AlertPopUP* AlertPopUP::Inst = nullptr;

void AlertPopUP::OnReceiveAlertMessage(const std::string& msg) {
    CloseLoadingScreen();
    // Without a text widget the popup still opens.
    if (msgText) msgText->text = msg;
    OpenScreenAnimation();
}

void AlertPopUP::OnUnreadableMessage(const std::string& why) {
    CloseLoadingScreen();
    engine::log::Error("AlertPopUP.OnReceiveAlertMessage : {}", why);
}

void AlertPopUP::OnClickOkayButton() {
    CloseScreenAnimation();
}

void AlertPopUP::OpenScreenAnimation() {
    node()->scale = {1, 1, 1};
}

void AlertPopUP::CloseScreenAnimation() {
    node()->scale = {0, 0, 0};
}

}  // namespace client
