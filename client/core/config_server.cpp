#include "client/core/config_server.h"

#include <algorithm>
#include <memory>

#include "client/core/config_http.h"
#include "client/core/gs.h"
#include "client/core/load_asset_bundle.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/core/network_check.h"
#include "client/core/platform_calls.h"
#include "client/core/server_hooks.h"
#include "client/core/startup_settings.h"
#include "client/core/version_compare.h"
#include "client/core/version_update.h"
#include "engine/log.h"
#include "engine/node.h"

#ifndef LUDO_VERSION
#define LUDO_VERSION "1.0"
#endif

namespace client {

Config_Server* Config_Server::Inst = nullptr;

std::string Config_Server::getConfigURL() {
    const StartupSettings& o = CurrentStartupSettings();
    return ConfigBaseUrl(o) + "/ludo/getGameConfig";
}

void Config_Server::Awake() {
    Inst = this;
    // The desktop build plays the Android part: only an iPhone says "ios".
    deviceTyp = "android";
    const StartupSettings& o = CurrentStartupSettings();
    // The connection start appends "socket.io/"; the Socket.IO client adds the engine query.
    ServerUrl = SocketBaseUrl(o);
}

void Config_Server::Start() {
    VersionName = LUDO_VERSION;
    // A version that throws here leaves Version at 0 and start-up goes on; the update check
    // compares VersionName, not this number.
    try {
        Version = static_cast<float>(ParseDouble(VersionName));
    } catch (const std::exception& e) {
        engine::log::Error("app version does not parse: {}", e.what());
    }
    appBundleName = platform::PackageIdentifier();
    _serverConfig = ServerConfig{};
    StartRoutine(CheckHTTPCall());
}

void Config_Server::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

engine::Routine Config_Server::CheckHTTPCall() {
    // Held by the routine across its suspensions, which keeps the raw pointer captured by the
    // awaiter below valid until the wait ends.
    std::shared_ptr<HttpGet> req;
    double retryDelay = kFirstRetryDelay;
    bool noticeShown = false;
    for (;;) {
        while (!NetworkCheck::IsInternetConnection()) co_await engine::RealSeconds(0.1);
        engine::log::Info("Config URL : {}", getConfigURL());
        req = HttpGet::Start(getConfigURL(), configRequestTimeout);
        // A named awaiter with a non-owning capture: GCC 12 may destroy a temporary of a co_await
        // expression twice.
        auto finished = engine::Until([r = req.get()] { return r->done(); });
        co_await finished;
        // An answered request waits for the archive load before its body is read. A reply that is
        // then refused takes the same notice and pause as a failed request, and the next answer
        // asks for the load again.
        if (!req->failed()) {
            if (LoadAssetBundle::Inst)
                co_await LoadAssetBundle::Inst->LoadAsseBundleNew("ludoassetbundle");
            else
                engine::log::Error("LoadAssetBundle not built yet : archive not loaded");
            if (ApplyConfigReply(req->body())) break;
        } else {
            engine::log::Error("Error >>>>>>>>> {}", req->error());
        }
        // A server that is down, silent or answering nonsense is asked again after a pause that
        // grows, not in a tight loop, while the player sees what the app is doing.
        // The player who chose to play offline is not covered with it; the asking goes on.
        if (!(GS::Inst && GS::Inst->offlineMode)) {
            OpenLoadingScreen(kRetryMessage);
            noticeShown = true;
        }
        co_await engine::RealSeconds(retryDelay);
        // Doubled after each wait and capped: the pauses are 1, 2 and 4 seconds, then 5 from there
        // on, since 8 exceeds kMaxRetryDelay.
        retryDelay = std::min(retryDelay * 2, kMaxRetryDelay);
    }
    // Closed only if this routine opened it, so success at the first try leaves a loading screen
    // opened elsewhere alone.
    if (noticeShown) CloseLoadingScreen();
    if (GS::Inst && GS::Inst->mainTenanceMode) {
        if (MaintenanceMode::Inst)
            MaintenanceMode::Inst->receiveMaintenanceModeEvent(true);
        else
            engine::log::Error("MaintenanceMode not built yet");
        co_return;
    }
    CheckVersionUpdate();
}

bool Config_Server::ApplyConfigReply(const std::string& body) {
    if (!GS::Inst) {
        engine::log::Error("Config Data Error !! no global state");
        return false;
    }
    return ServerHooks::ApplyConfigReply(body);
}

void Config_Server::CheckVersionUpdate() {
    const ServerConfig& c = _serverConfig;
    const bool iphone = IsIPhone();
    const std::string& announced = iphone ? c.IVText : c.AVText;
    if (IsNewerVersion(announced, VersionName)) {
        if (VersionUpdate::Inst)
            VersionUpdate::Inst->OpenVersionUpdate(
                iphone ? c.IFDNV : c.AFDNV, iphone ? c.I_FORCE_UPDATEText : c.A_FORCE_UPDATEText);
        else
            engine::log::Error("VersionUpdate not built yet");
        return;
    }
    ServerHooks::Connect();
}

}  // namespace client
