#pragma once

// The start-up configuration reply ("/ludo/getGameConfig", over HTTP). The start-up applies it
// key by key, in this order: a key that did not read stops it there, and what was applied before
// stays; so each value is kept with why it did not read.

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/messages/field.h"

namespace client::messages {

// A version the server announces: its number, and the text it was written with (1.10 is not
// 1.1, which the number cannot tell).
struct VersionValue {
    float number = 0;
    std::string text;
};

struct ConfigReply {
    std::string text;                       // the reply as it read, for the log
    Field<std::vector<int32_t>> pongTimer;  // "PONG_TIMER"
    Field<int32_t> pingInterval;            // "PING_INTERVAL"
    Field<std::string> privacyPolicy, termsAndCondition, supportMail;
    Field<bool> maintenanceMode;     // "MAINTENANCE_MODE"
    Field<bool> showBanner;          // "SHOWBANNER"
    Field<bool> showPlayWithFriend;  // "SHOW_PLAYWITHFRD"
    Field<std::string> playStoreApkLink;
    Field<std::string> inAppBundleName;  // "IN_APP_BUNDDLE_NAME"
    Field<bool> bundleUpdate;            // "BUNDDLE_UPDATE"
    Field<std::string> bundleName;       // "BUNDDLE_NAME"
    // An iPhone reads these three ...
    Field<bool> ifdnv;
    Field<VersionValue> iv, forceUpdateIos;
    // ... every other device these.
    Field<bool> afdnv;  // "PLAYSTORE_AFDNV"
    Field<VersionValue> av, forceUpdateAndroid;
    Field<bool> playStoreInAppUpdate;
    Field<std::string> playStoreVersionFrom, playStoreWebRedirectLink, playStoreStoreRedirect;
    Field<bool> appMigrationInAppUpdate;
    Field<std::string> appMigrationDownloadLink, appMigrationVersionFrom,
        appMigrationWebRedirectLink, appMigrationStoreRedirectLink;
};

}  // namespace client::messages
