/*
 * Maps game-step and box-type values to string literals spelled like their enumerators, so callers
 * never free the result.
 */
#include "client/table/board_types.h"

namespace client {

const char* GamePlayName(GamePlay g) {
    switch (g) {
        case GamePlay::None:
            return "None";
        case GamePlay::RollDice:
            return "RollDice";
        case GamePlay::PlayerMovement:
            return "PlayerMovement";
        case GamePlay::PassTurn:
            return "PassTurn";
    }
    // Reached only by a number outside the enumerators, such as 7 cast to GamePlay. With no
    // default case, a compiler can warn when a new enumerator is left out.
    return "None";
}

const char* BoxTypeName(BoxType b) {
    switch (b) {
        case BoxType::Simple:
            return "Simple";
        case BoxType::Star:
            return "Star";
        case BoxType::Home:
            return "Home";
        case BoxType::Destination:
            return "Destination";
        case BoxType::HomeAdventure:
            return "HomeAdventure";
    }
    return "Simple";
}

}  // namespace client
