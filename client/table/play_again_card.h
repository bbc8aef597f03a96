#pragma once

// The result card's "PlayAgain": at a public table it asks for a new table of the same kind and
// fee at once; at a private table it asks the others and shows who is waiting for whom, with the
// wait's seconds, until the new game starts or the wait ends with its reason; a game played on
// this device starts again with the same set-up. The card's LOBBY declines at a private table.

#include <cstdint>
#include <optional>
#include <string>

#include "client/net/messages/play_again.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class Node;
class Button;
class Text;
}  // namespace engine

namespace client {

class PlayAgainCard : public engine::Component {
  public:
    static PlayAgainCard* Inst;

    engine::Button* PlayAgain = nullptr;
    engine::Node* PlayAgainWait = nullptr;
    engine::Text* PlayAgainText = nullptr;   // who is waiting for whom, or why it ended
    engine::Text* PlayAgainTimer = nullptr;  // the wait's seconds left

    // The finished table, from its result.
    void SetTable(std::optional<std::string> tbid) { tbid_ = std::move(tbid); }
    // "PlayAgain"; returns whether it asked.
    bool OnPlayAgain();
    // The card's LOBBY at a private table: the others need not wait for this player.
    void Decline();
    void Apply(const messages::PlayAgainStatus& status);

    // Adds the button (beside the card's LOBBY at `lobbyPos`) and the wait panel to `result`.
    static PlayAgainCard* Build(engine::Node* result);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void ShowWait(const std::string& text);
    void CountDown(int32_t seconds);

    std::optional<std::string> tbid_;
    bool asked_ = false;
    bool ended_ = false;
    int32_t secondsLeft_ = 0;
    engine::RoutineHandle clock_;
};

}  // namespace client
