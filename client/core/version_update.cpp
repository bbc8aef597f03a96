/*
 * Offers or demands a new version in a sliding popup. Opening decides whether the player may
 * decline; "ok" then starts the in-app update or opens a store or web link and leaves the popup
 * up, while "notnow" closes it and lets the connection start.
 */
#include "client/core/version_update.h"

#include <fmt/format.h>

#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/core/in_app_update_manager.h"
#include "client/core/platform_calls.h"
#include "client/core/server_hooks.h"
#include "client/core/slide.h"
#include "client/core/version_compare.h"
#include "engine/log.h"

namespace client {

VersionUpdate* VersionUpdate::Inst = nullptr;

void VersionUpdate::OpenVersionUpdate(bool isForceFully, const std::string& forceUpdateVersion) {
    std::string appVersion = Config_Server::Inst ? Config_Server::Inst->VersionName : "";
    // With version "1.9" installed, a force version of "1.10" forces the update because 10 is
    // above 9; "1.9" itself does not.
    bool forced = isForceFully || IsNewerVersion(forceUpdateVersion, appVersion);
    if (notNowBtn) notNowBtn->scale = forced ? engine::Vec3{0, 0, 0} : engine::Vec3{1, 1, 1};
    if (okBtn) okBtn->position = forced ? engine::Vec3{0, -180, 0} : engine::Vec3{100, -180, 0};
    OpenScreenAnimation();
}

// A float drops a trailing zero: 1.10 becomes "1.1", which compares older than "1.9". Pass the
// text form where it is available.
void VersionUpdate::OpenVersionUpdate(bool isForceFully, float forceUpdateVersion) {
    OpenVersionUpdate(isForceFully, fmt::format("{}", forceUpdateVersion));
}

void VersionUpdate::OnClickBtn(const std::string& btnName) {
    if (btnName == "ok") {
        if (appDownloadText) appDownloadText->scale = {1, 1, 1};
        if (notNowBtn) notNowBtn->scale = {0, 0, 0};
        if (okBtn) okBtn->scale = {0, 0, 0};
        const Config_Server* cs = Config_Server::Inst;
        engine::log::Info("Application Update --:: Current Version --:: {} App bundle name :: {}",
                          cs ? cs->VersionName : "", cs ? cs->appBundleName : "");
        if (!cs) return;
        const ServerConfig& c = cs->_serverConfig;
        if (c.playStore_InAppUpdate) {
            InAppUpdateManager::updateApkVersion(GS::Inst ? GS::Inst->playStoreDownloadLink : "",
                                                 c.IN_APP_UPDATE_BUNDLE_NAME);
        } else {
            platform::OpenURL(c.playStore_VersionFrom == "web" ? c.playStore_WebRedirectLink
                                                               : c.playstore_StoreRedirectLink);
        }
    } else if (btnName == "notnow") {
        CloseScreenAnimation();
        ServerHooks::Connect();
    }
}

void VersionUpdate::OpenScreenAnimation() {
    // Cancels a hide still pending from a close less than 0.2 s ago, which would otherwise blank
    // the reopened popup.
    hide_.Stop();
    node()->scale = {1, 1, 1};
    SlidePanelTo(panel, kOpenY);
}

void VersionUpdate::CloseScreenAnimation() {
    SlidePanelTo(panel, kClosedY);
    hide_.Stop();
    // Waits as long as the slide takes, so the panel is seen leaving before the screen disappears.
    hide_ = Invoke(kSlideSeconds, [this] { node()->scale = {0, 0, 0}; });
}

}  // namespace client
