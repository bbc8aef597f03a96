/*
 * Decodes the configuration reply and copies its values into two live global objects: GS takes the
 * timers, links and banner flags, ServerConfig the version and update data. The version fields
 * come from the iOS or the Android part of the reply, depending on the device. Standard exceptions
 * from decoding or copying are logged and turned into a false result.
 */
#include "client/net/config_reply.h"

#include <exception>

#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/net/messages/decode.h"
#include "engine/log.h"

namespace client {

bool ApplyConfigReply(const std::string& body) {
    GS* gs = GS::Inst;
    Config_Server* config = Config_Server::Inst;
    // Checked before decoding, so nothing has changed when either object is absent.
    if (!gs || !config) {
        engine::log::Error("Config Data Error !! no global state");
        return false;
    }
    // A reference: the assignments below write into the shared record itself, with no rollback.
    // Reordering them changes which values survive a failure.
    ServerConfig& c = config->_serverConfig;
    try {
        const messages::ConfigReply r = messages::DecodeConfigReply(body);
        engine::log::Info("Get all config data --::  {}", r.text);
        gs->PONG_TIMEINTERVAL = *r.pongTimer;
        gs->PING_INTERVAL = *r.pingInterval;
        gs->privacyPolicy = *r.privacyPolicy;
        gs->termsAndConditon = *r.termsAndCondition;
        gs->supportEmail = *r.supportMail;
        gs->mainTenanceMode = *r.maintenanceMode;
        gs->showReferEarnBanner = *r.showBanner;
        gs->isShowPlayWithFriendBanner = *r.showPlayWithFriend;
        gs->playStoreDownloadLink = *r.playStoreApkLink;
        c.IN_APP_UPDATE_BUNDLE_NAME = *r.inAppBundleName;
        c.AppMigration_BUNDLE_UPDATE = *r.bundleUpdate;
        c.AppMigration_BUNDLE_NAME = *r.bundleName;
        // Only one platform's fields are written; the other platform's keep whatever they held
        // before.
        if (config->IsIPhone()) {
            c.IFDNV = *r.ifdnv;
            c.IV = r.iv->number;
            c.IVText = r.iv->text;
            c.I_FORCE_UPDATE = r.forceUpdateIos->number;
            c.I_FORCE_UPDATEText = r.forceUpdateIos->text;
        } else {
            c.AFDNV = *r.afdnv;
            c.AV = r.av->number;
            c.AVText = r.av->text;
            c.A_FORCE_UPDATE = r.forceUpdateAndroid->number;
            c.A_FORCE_UPDATEText = r.forceUpdateAndroid->text;
        }
        c.playStore_InAppUpdate = *r.playStoreInAppUpdate;
        c.playStore_VersionFrom = *r.playStoreVersionFrom;
        c.playStore_WebRedirectLink = *r.playStoreWebRedirectLink;
        c.playstore_StoreRedirectLink = *r.playStoreStoreRedirect;
        c.PlayStore_AppMigration_InAppUpdate = *r.appMigrationInAppUpdate;
        c.PlayStore_AppMigration_AppDownloadLink = *r.appMigrationDownloadLink;
        c.PlayStore_AppMigration_VersionFrom = *r.appMigrationVersionFrom;
        c.PlayStore_AppMigration_WebRedirectLink = *r.appMigrationWebRedirectLink;
        c.PlayStore_AppMigration_StoreRedirectLink = *r.appMigrationStoreRedirectLink;
    } catch (const std::exception& e) {
        // False does not mean that nothing changed: a failure in the Android branch, for example,
        // comes after the GS values were replaced.
        engine::log::Error("Config Data Error !!");
        engine::log::Error("{}", e.what());
        return false;
    }
    return true;
}

}  // namespace client
