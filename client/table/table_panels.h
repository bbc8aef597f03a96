#pragma once

// What the table handlers share when they reach the table screen: the screen's turn controller and
// table controller together, showing and hiding by scale, a seat panel's picture and power counts.

#include <string>

#include "client/net/messages/turn.h"

namespace engine {
class Node;
}

namespace client {

class GameManager;
class LudoMatchController;
class Players;

namespace table_events {

struct TableParts {
    GameManager* gm = nullptr;
    LudoMatchController* mc = nullptr;
};

// The table screen's controllers, or null members when no table screen shows.
TableParts CurrentTable();
// The same; throws when no table screen shows (the handler then fails as for a bad field).
TableParts RequireTable();

void ShowNode(engine::Node* n);
void HideNode(engine::Node* n);

// Loads a picture address into the panel's profile picture (nothing for an empty address).
void LoadPanelPicture(Players& panel, const std::string& url);
// "evenPower", "oddPower", "highPower", "lowPower" of a seat entry onto a panel's counts.
void StorePowerCounts(Players& panel, const messages::PowerCounts& powers);
// The local player's power counters show the counts of a panel.
void ShowPowerCounts(GameManager& gm, const Players& panel);

}  // namespace table_events
}  // namespace client
