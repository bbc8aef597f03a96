#pragma once

// PlayWithFriendsController: the play-with-friends popup over the lobby. Creates a private table
// under a five-character room code drawn here, shares the code, or joins a friend's table by the
// code typed in.

#include <cstdint>
#include <string>

#include "client/net/messages/lobby.h"
#include "engine/component.h"

namespace engine {
class Node;
class Text;
class TextInput;
}  // namespace engine

namespace client {

class PlayWithFriendsController : public engine::Component {
  public:
    static PlayWithFriendsController* Inst;

    // 37 characters: the letter K is in it twice.
    static constexpr const char* randomAlphaNumeric = "QWERTYUIOPLKJKHGFDSAZXCVBNM0123456789";
    static constexpr const char* kShareText =
        "Get Ready and Join me on Vantoro. Let the Ludo Rounds Begin. Your code is: ";

    engine::Node* bg = nullptr;
    engine::Node* popup = nullptr;
    engine::Node* PlayingRulesPopupBG = nullptr;
    engine::Node* PlayingRulesPopup = nullptr;
    engine::Node* InvitePopupBG = nullptr;
    engine::Node* InvitePopup = nullptr;
    engine::Node* JoinPopupBG = nullptr;
    engine::Node* JoinPopup = nullptr;
    engine::TextInput* joinCodeInput = nullptr;
    engine::Text* joinCodeText = nullptr;
    engine::Node* alertText = nullptr;
    // The "Quick" choice for a created room: to 100 points, 20 s turns.
    bool quick = false;
    engine::Node* quickSelected = nullptr;
    engine::Text* errorText = nullptr;
    engine::Text* entryAmountText = nullptr;
    engine::Text* twoWinText = nullptr;
    engine::Text* fourPlayerText = nullptr;
    int32_t maxPlayer = 2;
    std::string randomString;

    void OpenScreen();
    void CloseScreen();
    // "twoPlayer", "fourPlayer", "createRoom", "Share", "CloseShareInvite", "Join",
    // "CloseJoinGame", "joinRoom", "OpenRulesPopup".
    void OnClickButton(const std::string& btnName);
    void OnUpdateInputField();
    void OnEndEditInputField();
    // The server's "WC" message.
    void OnReceiveAlertMessage(const messages::PrivateTableAlert& alert);
    void generateRandom();
    bool setTextValue();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    std::string JoinInput() const;
    void SetAlertShown(bool shown);
};

}  // namespace client
