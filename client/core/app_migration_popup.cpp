/*
 * Opens the popup by scale and, on the update click, swaps the button for a text and follows the
 * server configuration. A flag there chooses between an in-app update, given a download link and a
 * bundle name, and opening an address. For the address, "web" selects the web link and any other
 * value the store link.
 */
#include "client/core/app_migration_popup.h"

#include "client/core/config_server.h"
#include "client/core/in_app_update_manager.h"
#include "client/core/platform_calls.h"
#include "engine/log.h"
#include "engine/node.h"

namespace client {

AppMigrationPopup* AppMigrationPopup::Inst = nullptr;

void AppMigrationPopup::openPopup() {
    node()->scale = {1, 1, 1};
}

void AppMigrationPopup::OnClickMigrationUpdate() {
    if (updateButton) updateButton->scale = {0, 0, 0};
    if (updateText) updateText->scale = {1, 1, 1};
    const Config_Server* cs = Config_Server::Inst;
    engine::log::Info("Application Migratation --:: Current Version --:: {}",
                      cs ? cs->VersionName : "");
    // The log line above tolerates a missing configuration, but the links below come from it.
    if (!cs) return;
    const ServerConfig& c = cs->_serverConfig;
    if (c.PlayStore_AppMigration_InAppUpdate) {
        InAppUpdateManager::updateApkVersion(c.PlayStore_AppMigration_AppDownloadLink,
                                             c.IN_APP_UPDATE_BUNDLE_NAME);
    } else {
        platform::OpenURL(c.PlayStore_AppMigration_VersionFrom == "web"
                              ? c.PlayStore_AppMigration_WebRedirectLink
                              : c.PlayStore_AppMigration_StoreRedirectLink);
    }
}

}  // namespace client
