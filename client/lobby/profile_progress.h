#pragma once

// ProfileProgress: what the profile shows beyond the name and picture: the account's totals
// ("Stats", asked for each time the profile opens) and a name and picture of one's own
// ("EditName", "EditAvatar"). A name is checked here with the server's rule before it leaves,
// and the server checks it again: its refusal is shown and nothing changes.

#include <string>
#include <vector>

#include "client/core/game_history.h"
#include "client/net/messages/profile_edit.h"
#include "client/net/messages/stats.h"
#include "engine/component.h"

namespace engine {
class Node;
class Text;
class TextInput;
}  // namespace engine

namespace client {

class ProfileProgress : public engine::Component {
  public:
    static ProfileProgress* Inst;

    engine::Node* editName = nullptr;    // "EditName"
    engine::Node* editAvatar = nullptr;  // "EditAvatar"
    engine::Text* statsText = nullptr;   // "Stats"
    engine::Node* editBg = nullptr;
    engine::Node* editPopup = nullptr;
    engine::TextInput* nameInput = nullptr;  // "NameInput"
    engine::Text* editStatus = nullptr;      // "EditStatus"
    engine::Node* avatarsRow = nullptr;      // "Avatar0" ... once the server listed them
    engine::Node* historyBg = nullptr;
    engine::Node* historyPopup = nullptr;  // "History": "HistoryEntry0" is the newest game
    engine::Node* historyRows = nullptr;

    // Adds the stats and the edit buttons to the profile popup, the edit popup to `canvas`.
    static ProfileProgress* Build(engine::Node& canvas, engine::Node& profilePopup);

    // The profile opened: ask for the totals.
    void OnProfileOpened();
    // "EditName", "EditAvatar", "SaveName", "CloseEdit", "Avatar<n>", "OpenHistory",
    // "CloseHistory".
    void OnClickButton(const std::string& name);
    void OnStats(const messages::PlayerStats& stats);
    void OnEdited(const messages::ProfileEdited& answer);

    static std::string StatsText(const messages::PlayerStats& stats);
    // A kept game as the history lists it: "02 Jan 01:30  Online  fee 500\n1st of 2 ...".
    static std::string HistoryText(const HistoryEntry& game);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void ShowAvatars(const std::vector<std::string>& addresses, int chosen);
    void ShowHistory();
    void ReplayGame(size_t row);
    std::vector<engine::Node*> avatars_;
    std::vector<engine::Text*> historyTexts_;
    std::vector<engine::Node*>
        replayButtons_;  // "Replay" on each row, for a game kept with its moves
    std::vector<HistoryEntry> shownGames_;
};

}  // namespace client
