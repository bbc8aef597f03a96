#pragma once

// AlertPopUP: a one-button popup with a message from the server ("msg" of the message's data).

#include <string>

#include "engine/component.h"

namespace engine {
class Text;
}

namespace client {

class AlertPopUP : public engine::Component {
  public:
    static AlertPopUP* Inst;

    engine::Text* msgText = nullptr;

    // Hides the loading overlay, shows the text in the popup.
    void OnReceiveAlertMessage(const std::string& msg);
    // A message whose text did not read: the overlay goes, the reason is logged, nothing shows.
    void OnUnreadableMessage(const std::string& why);
    void OnClickOkayButton();
    void OpenScreenAnimation();
    void CloseScreenAnimation();

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }
};

}  // namespace client
