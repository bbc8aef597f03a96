#include "client/core/in_app_update_manager.h"

#include "client/core/platform_calls.h"
#include "engine/log.h"

namespace client {

InAppUpdateManager* InAppUpdateManager::Inst = nullptr;

void InAppUpdateManager::updateApkVersion(const std::string& DownloadLink,
                                          const std::string& packageName) {
    try {
        platform::CallAndroidStatic("com.mardale.appupdate.AppUpdateManager", "enqueueDownload",
                                    {"currentActivity", DownloadLink, packageName});
    } catch (const std::exception& e) {
        engine::log::Error("InAppUpdateManager.updateApkVersion : {}", e.what());
    }
}

}  // namespace client
