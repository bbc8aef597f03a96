/*
 * Shows and hides the overlay through its node's scale, 1 or 0, which IsOpen reads back, so there
 * is no separate flag to keep in step. The free functions forward to Inst and log when there is
 * none.
 */
#include "client/core/ludo_loading.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

LudoLoading* LudoLoading::Inst = nullptr;

void LudoLoading::Awake() {
    Inst = this;
    // References set beforehand are kept. Otherwise the child order decides: spinner first, text
    // second.
    if (!LoaderImage && node()->ChildCount() > 0) LoaderImage = node()->Child(0);
    if (!text && node()->ChildCount() > 1) text = node()->Child(1)->GetComponent<engine::Text>();
}

void LudoLoading::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void LudoLoading::Update() {
    // The spinner turns clockwise whether the overlay shows or not.
    if (LoaderImage) LoaderImage->rotation.z -= 5;
}

void LudoLoading::OpenLoadingScreen(const std::string& message) {
    // The text changes even when the overlay is already open.
    if (text) text->text = message;
    if (!IsOpen()) node()->scale = {1, 1, 1};
}

void LudoLoading::CloseLoadingScreen() {
    node()->scale = {0, 0, 0};
}

bool LudoLoading::IsOpen() const {
    return node()->scale.x != 0;
}

void OpenLoadingScreen(const std::string& message) {
    if (LudoLoading::Inst)
        LudoLoading::Inst->OpenLoadingScreen(message);
    else
        engine::log::Info("LudoLoading not built yet : OpenLoadingScreen({})", message);
}

void CloseLoadingScreen() {
    if (LudoLoading::Inst)
        LudoLoading::Inst->CloseLoadingScreen();
    else
        engine::log::Info("LudoLoading not built yet : CloseLoadingScreen");
}

}  // namespace client
