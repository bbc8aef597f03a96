#pragma once

// LeaderboardPopup: this week's board from the lobby's "Leaderboard" button. Opening it asks the
// server ("LEADERBOARD"); the rows are the week's top by wins, and the player's own row stands
// below them with its rank, also when it is outside the top.

#include <string>
#include <vector>

#include "client/net/messages/leaderboard.h"
#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class LeaderboardPopup : public engine::Component {
  public:
    static LeaderboardPopup* Inst;

    engine::Node* bg = nullptr;
    engine::Node* popup = nullptr;
    engine::Node* rowsContent = nullptr;  // the scrolled list, one "BoardRow<n>" per row
    engine::Text* weekText = nullptr;
    engine::Text* ownRowText = nullptr;  // "LeaderboardMe"

    static LeaderboardPopup* Build(engine::Node& canvas);

    // "OpenLeaderboard", "CloseLeaderboard".
    void OnClickButton(const std::string& name);
    void OnBoard(const messages::Leaderboard& board);

    // A row as the list shows it: "#12  Name  5 wins  140 pts".
    static std::string RowText(const messages::BoardRow& row);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // The row texts made so far; a shorter board hides the rest.
    std::vector<engine::Text*> rows_;
};

}  // namespace client
