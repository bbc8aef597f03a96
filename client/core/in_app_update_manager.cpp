/*
 * Hands a package download to the Android update plugin through a static call, so no live
 * component is needed.
 */
#include "client/core/in_app_update_manager.h"

#include "engine/android_bridge.h"
#include "engine/log.h"

namespace client {

InAppUpdateManager* InAppUpdateManager::Inst = nullptr;

void InAppUpdateManager::updateApkVersion(const std::string& DownloadLink,
                                          const std::string& packageName) {
    // The try also covers fetching the activity; an exception is only logged, and the caller gets
    // no sign of it.
    try {
        namespace bridge = engine::android;
        bridge::Bridge::Get().CallStatic("com.mardale.appupdate.AppUpdateManager",
                                         "enqueueDownload",
                                         {bridge::CurrentActivity(), DownloadLink, packageName});
    } catch (const std::exception& e) {
        engine::log::Error("InAppUpdateManager.updateApkVersion : {}", e.what());
    }
}

}  // namespace client
