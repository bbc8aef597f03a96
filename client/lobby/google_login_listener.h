#pragma once

// GoogleLoginListener: takes the login plugin's answers (on the object "GoogleLoginListener") and
// turns a Google sign-in into the Google sign-up request. One receiver for the whole run: the
// first one created wins, a later one destroys its object at once. On a phone it also hands the
// answers that came from Java (engine/android_messages.h) to their objects, once a frame.

#include <string>

#include "client/lobby/login_plugin.h"
#include "engine/component.h"

namespace engine {
class World;
}

namespace client {

class GoogleLoginListener : public engine::Component, public PluginMessageTarget {
  public:
    static GoogleLoginListener* Inst;

    // The last Google sign-in result.
    std::string userName;
    std::string mailId;
    std::string googleId;
    std::string googleAccessToken;
    std::string profilepicture;

    // res: {"name", "ue", "gid", "image"}, each optional.
    void Login_success(const std::string& res);
    void Login_error(const std::string& res);
    void OnGoogleLogin();

    void OnPluginMessage(const std::string& method, const std::string& arg) override;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

// Makes the receiver on a persistent node named "GoogleLoginListener" (once).
GoogleLoginListener* CreateGoogleLoginListener(engine::World& world);

}  // namespace client
