#pragma once

// VersionUpdate: the popup that announces a newer version, forced or optional.

#include <string>

#include "engine/component.h"

namespace engine {
class Node;
}

namespace client {

class VersionUpdate : public engine::Component {
  public:
    static VersionUpdate* Inst;

    engine::Node* appDownloadText = nullptr;  // hidden at first
    engine::Node* notNowBtn = nullptr;        // "Btn_NotNow"
    engine::Node* okBtn = nullptr;            // "Btn_Ok"
    engine::Node* panel = nullptr;            // "Bg_VersionUpdate"

    // Forced when `isForceFully` or when `forceUpdateVersion` (a dotted version) is newer than
    // the app's version.
    void OpenVersionUpdate(bool isForceFully, const std::string& forceUpdateVersion);
    void OpenVersionUpdate(bool isForceFully, float forceUpdateVersion);
    // "ok" or "notnow"; any other name does nothing.
    void OnClickBtn(const std::string& btnName);

    void OpenScreenAnimation();
    void CloseScreenAnimation();
    void CloseVersionUpdate() { CloseScreenAnimation(); }
    void CloseDocumentStatus() { CloseScreenAnimation(); }
    void OpenDocumentStatus() { OpenScreenAnimation(); }

    static constexpr float kOpenY = 250, kClosedY = -260;

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }

  private:
    engine::RoutineHandle hide_;
};

}  // namespace client
