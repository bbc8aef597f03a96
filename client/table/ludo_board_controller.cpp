/*
 * Looks up the board's match controller, seat panels and burst animation by node name in Awake,
 * then in Start opens the loading screen and fits the board to the screen.
 */
#include "client/table/ludo_board_controller.h"

#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "client/table/table_services.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

LudoBoardController* LudoBoardController::Inst = nullptr;

void LudoBoardController::Awake() {
    Inst = this;
    if (engine::Node* m = world().FindNode("MC")) mc = m->GetComponent<LudoMatchController>();
    player_list.clear();
    // Children without a Players component are skipped, so an index in player_list can differ from
    // the child's index.
    if (engine::Node* all = world().FindNode("AllPlayer"))
        for (size_t i = 0; i < 4 && i < all->ChildCount(); ++i)
            if (auto* p = all->Child(i)->GetComponent<Players>()) player_list.push_back(p);
    if (engine::Node* blast = node()->Find("DestinationBlast"))
        DestinationBlast = blast->GetComponent<engine::AnimationPlayer>();
}

void LudoBoardController::Start() {
    table_services::OpenLoadingScreen("Please wait..");
    auto screen = table_services::ScreenSize();
    // The width check guards the division. A 1080 × 1440 screen gives 1.33 and shrinks the board
    // to 95 %; 1080 × 1920 gives 1.78 and leaves it alone.
    if (screen.width > 0 &&
        static_cast<float>(screen.height) / static_cast<float>(screen.width) < 1.4f)
        node()->scale = {0.95f, 0.95f, 1};
}

void LudoBoardController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

}  // namespace client
