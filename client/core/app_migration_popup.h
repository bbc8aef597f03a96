#pragma once

// AppMigrationPopup: moves the player to another package (nothing in the start-up opens it; the
// configuration only stores "BUNDDLE_UPDATE" and "BUNDDLE_NAME").

#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class AppMigrationPopup : public engine::Component {
  public:
    static AppMigrationPopup* Inst;

    engine::Text* appMigration = nullptr;
    engine::Node* updateButton = nullptr;
    engine::Node* updateText = nullptr;  // hidden at first

    void openPopup();
    void OnClickMigrationUpdate();

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override { engine::ReleaseInstance(Inst, this); }
};

}  // namespace client
