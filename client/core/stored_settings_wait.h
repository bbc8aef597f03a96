#pragma once

// The first screen while the stored settings cannot be read yet (another program holds their file
// locked): a notice that says so, and a look at the settings every frame. The start-up screen
// follows once they are read, so no part of the start-up, the sign-in above all, ever acts on
// settings it has not seen: a stored account is waited for, never replaced by a new one.

#include "engine/component.h"

namespace engine {
class World;
}

namespace client {

class StoredSettingsWait : public engine::Component {
  protected:
    void Start() override;
    void Update() override;

  private:
    bool leaving_ = false;
};

// "StoredSettingsWait" while the current settings are not read yet, else "SplashScreen".
const char* StartScreenName();
void RegisterStoredSettingsWait(engine::World& world);

}  // namespace client
