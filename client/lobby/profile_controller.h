#pragma once

// ProfileController: the profile popup over the lobby. Shows the display name and picture and
// offers the Google sign-in through the login plugin, by which a guest attaches a Google account
// (the plugin's answer goes to GoogleLoginListener, which sends the Google sign-up).

#include <string>

#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class IMGLoader;

class ProfileController : public engine::Component {
  public:
    static ProfileController* Inst;

    engine::Text* uNameText = nullptr;
    engine::Node* bg = nullptr;
    engine::Node* popup = nullptr;
    IMGLoader* popup_profileImg = nullptr;

    // "OpenScreen", "CloseScreen", "GoogleLogin"; "AppleLogin" does nothing.
    void OnClickButton(const std::string& btnName);
    // "GOOGLE": the plugin's interactive sign-in; "GoogleSilently": the silent one.
    void GoogleLogin(const std::string& ActionName);
    // The name and picture from the global state.
    void ShowProfile();

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace client
