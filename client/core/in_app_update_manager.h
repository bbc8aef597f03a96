#pragma once

// InAppUpdateManager: the bridge to the maker's app-update plugin, which downloads a package.

#include <string>

#include "engine/component.h"

namespace client {

class InAppUpdateManager : public engine::Component {
  public:
    static InAppUpdateManager* Inst;

    // com.mardale.appupdate.AppUpdateManager.enqueueDownload(activity, DownloadLink,
    // packageName); no result is read. A missing plugin is logged.
    static void updateApkVersion(const std::string& DownloadLink, const std::string& packageName);

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }
};

}  // namespace client
