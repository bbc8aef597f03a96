#pragma once

// ServerConfig: the start-up configuration record, filled from the configuration reply by
// Config_Server (numbers are 32-bit floats; flags false and texts empty until read).

#include <cstdint>
#include <string>

namespace client {

struct ServerConfig {
    float AV = 0;
    float IV = 0;
    float IV_VERSION = 0;
    float AV_VERSION = 0;
    float I_FORCE_UPDATE = 0;
    float A_FORCE_UPDATE = 0;
    bool AFDNV = false;
    bool IFDNV = false;
    bool m_Mode = false;
    int32_t removeAfter = 0;
    std::string IN_APP_UPDATE_BUNDLE_NAME;
    std::string AppMigration_BUNDLE_NAME;
    bool AppMigration_BUNDLE_UPDATE = false;
    bool playStore_InAppUpdate = false;
    std::string playStore_VersionFrom;
    std::string playStore_WebRedirectLink;
    std::string playstore_StoreRedirectLink;
    bool Web_InAppUpdate = false;
    std::string Web_VersionFrom;
    std::string Web_WebRedirectLink;
    std::string Web_StoreRedirectLink;
    bool PlayStore_AppMigration_InAppUpdate = false;
    std::string PlayStore_AppMigration_AppDownloadLink;
    std::string PlayStore_AppMigration_VersionFrom;
    std::string PlayStore_AppMigration_WebRedirectLink;
    std::string PlayStore_AppMigration_StoreRedirectLink;
    bool Web_AppMigration_InAppUpdate = false;
    std::string Web_AppMigration_AppDownloadLink;
    std::string Web_AppMigration_VersionFrom;
    std::string Web_AppMigration_WebRedirectLink;
    std::string Web_AppMigration_StoreRedirectLink;

    // The version values as the server wrote them: versions compare as dotted versions
    // (1.10 after 1.9), which their float form cannot tell.
    std::string AVText, IVText, A_FORCE_UPDATEText, I_FORCE_UPDATEText;
};

}  // namespace client
