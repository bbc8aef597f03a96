/*
 * Builds one seat's four tokens and handles requests that concern the seat as a whole, such as
 * hiding its profile or moving a token automatically. New tokens are registered with the home, the
 * game manager and the first cell of the path, which hold plain pointers to them.
 */
#include "client/table/ludo_home_controller.h"

#include "client/table/board_geometry.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_gs.h"
#include "client/table/ludo_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

namespace {

// Token pictures by colour: blue 0, red 1, green 2, yellow 3 of the skin's list.
int SkinIndexOf(const std::string& color) {
    if (color == "blue") return 0;
    if (color == "red") return 1;
    if (color == "green") return 2;
    if (color == "yellow") return 3;
    // An unknown colour gives -1, and GeneratePlayer then keeps the template's own picture.
    return -1;
}

char LetterOf(const std::string& color) {
    if (color == "red") return 'R';
    if (color == "blue") return 'B';
    if (color == "green") return 'G';
    if (color == "yellow") return 'Y';
    return '?';
}

}  // namespace

void LudoHomeController::GeneratePlayer(const std::string& templateName) {
    engine::Node* board = BoardAncestor(node());
    if (!board) board = node()->parent();
    for (int i = 0; i < 4; ++i) {
        engine::Node* copy = world().Instantiate(templateName, *board);
        if (!copy) return;
        // Starting point for a token without a home_point entry: the home's own position in the
        // frame of the board, the copy's parent.
        copy->position = PointInFrame(node(), board);
        copy->scale = {1, 1, 1};
        auto* token = copy->GetComponent<LudoPlayer>();
        if (!token) token = copy->AddComponent<LudoPlayer>();
        token->playerno = i + 1;
        token->MovementStep = 1;
        token->playerHome = this;
        if (static_cast<size_t>(i) < home_point.size()) {
            copy->position = home_point[i]->BoardPosition();
            copy->order = home_point[i]->CanvasOrder;
        }
        int skin = SkinIndexOf(tokeColor);
        if (token->Player_image && LudoGS::Inst && skin >= 0)
            token->Player_image->sprite = LudoGS::Inst->Token_image[skin];
        // Gives names such as "B1" or "R4". Cells remove tokens by this name, so no two homes may
        // share a colour.
        copy->SetName(std::string(1, LetterOf(tokeColor)) + std::to_string(i + 1));
        All_player.push_back(token);
        if (GameManager::Inst) GameManager::Inst->ALLKUKARIS.push_back(token);
        // The token joins the first path cell directly, without an event or layout, so it keeps
        // the home point set above. This goes with MovementStep 1.
        if (!way_Point.empty()) way_Point[0]->PlayerAdd.push_back(token);
    }
}

void LudoHomeController::DisableplayerProfile() {
    if (PlayerProfile) PlayerProfile->scale = {0, 0, 0};
    status = false;
}

void LudoHomeController::MOVE_Player() {
    if (LudoPlayer* t = GetAutomaticMovementPlayer()) t->ClickOnPlayer("off");
}

// Takes the first movable token in playerno order, or null if none can move, in which case
// MOVE_Player does nothing.
LudoPlayer* LudoHomeController::GetAutomaticMovementPlayer() const {
    for (LudoPlayer* t : All_player)
        if (t->movement_able) return t;
    return nullptr;
}

// The colour comes from the image on the FootPrintColor node, with white when the node or its
// image is absent.
engine::Color LudoHomeController::FootPrintColor() const {
    if (engine::Node* n = node()->Find("FootPrintColor"))
        if (auto* img = n->GetComponent<engine::Image>()) return img->color;
    return engine::Color::White();
}

}  // namespace client
