/*
 * Fixes orientation, sleep and frame rate as the start-up screen comes up, then sends one HTTP
 * request to see whether the network answers. A failed probe brings up the loading message and the
 * offline offer; a successful one is only logged. Panels are shown and hidden by scale through
 * pointers that the screen's builder fills in.
 */
#include "client/core/splash_screen.h"

#include <memory>

#include "client/core/config_http.h"
#include "client/core/config_server.h"
#include "client/core/ludo_loading.h"
#include "client/core/platform_calls.h"
#include "client/core/startup_settings.h"
#include "engine/log.h"
#include "engine/node.h"

namespace client {

SplashScreen* SplashScreen::Inst = nullptr;

void SplashScreen::Awake() {
    Inst = this;
    platform::LockPortrait();
    platform::SetNeverSleep(true);
}

void SplashScreen::Start() {
    platform::SetTargetFrameRate(60);
    StartRoutine(CheckInternet());
}

void SplashScreen::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

std::string SplashScreen::ProbeUrl() {
    const std::string& url = CurrentStartupSettings().probeUrl;
    return url.empty() ? Config_Server::getConfigURL() : url;
}

engine::Routine SplashScreen::CheckInternet() {
    // `req` stays in the coroutine's frame across the wait, which keeps the raw pointer held by
    // the awaiter valid.
    auto req = HttpGet::Start(ProbeUrl());
    // A named awaiter with a non-owning capture: GCC 12 may destroy a temporary of a co_await
    // expression twice.
    auto finished = engine::Until([r = req.get()] { return r->done(); });
    co_await finished;
    if (req->failed()) {
        engine::log::Info("Error");
        OpenLoadingScreen("Please check your internet...");
        if (offlineOffer) offlineOffer->scale = {1, 1, 1};
    } else {
        engine::log::Info("Success");
    }
}

void SplashScreen::OnClickNEtworkBTn() {
    if (networkNotice) networkNotice->scale = {0, 0, 0};
}

void SplashScreen::openCanNOtPlayScreen() {
    if (CanNotPlay) CanNotPlay->scale = {1, 1, 1};
    CloseLoadingScreen();
}

}  // namespace client
