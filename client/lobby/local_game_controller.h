#pragma once

// LocalGameController: the lobby's way into the games played on this device. Two cards
// ("VsComputer", "PassAndPlay") open the set-up popup, where the seats (a person, a computer or
// empty), the computers' strength and the turn timer are chosen; "StartLocalGame" starts the
// table on the local host and "ResumeLocalGame" brings back the stored game. In offline mode (no
// server at start-up) the online cards say why they cannot be used.

#include <array>
#include <string>

#include "client/local/local_game.h"
#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class DashBoardController;

class LocalGameController : public engine::Component {
  public:
    static LocalGameController* Inst;

    enum class Who { Person, Computer, Empty };

    engine::Node* bg = nullptr;
    engine::Node* popup = nullptr;
    engine::Text* titleText = nullptr;
    engine::Text* messageText = nullptr;
    engine::Text* timerText = nullptr;
    engine::Text* quickText = nullptr;
    engine::Node* resumeButton = nullptr;
    std::array<engine::Node*, 4> seatRows{};
    std::array<engine::Text*, 4> seatTexts{};
    std::array<engine::Text*, 3> strengthTexts{};
    std::array<engine::Text*, 2> seatCountTexts{};

    local::LocalMode mode = local::LocalMode::VsComputer;
    int maxSeat = 2;
    std::array<Who, 4> who{Who::Person, Who::Computer, Who::Computer, Who::Computer};
    rules::Strength strength = rules::Strength::Normal;
    bool quick = false;  // a quick game: to 100 points, 20 s turns

    void OnClickButton(const std::string& name);
    // The set-up the popup shows now.
    local::LocalGameSetup Setup() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Open(local::LocalMode m);
    void Refresh();
    void StartGame();
    void ResumeGame();
};

// Adds the two local-game cards, their set-up popup and the offline notes of the online cards to
// the lobby's canvas (before the other popups, which draw over them).
void BuildLocalGameCards(engine::Node& canvas);
// The offline results in the profile; offline, the avatar opens the profile on its own.
void AddOfflineProfile(engine::Node& canvas);

}  // namespace client
