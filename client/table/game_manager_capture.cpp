// The capture rule: which opposing token the tapped token's move is expected to capture.

#include <cstdint>

#include "client/table/game_manager.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "engine/node.h"

namespace client {

namespace {

// The cell the mover lands on with the current roll; null beyond its path.
LudoBoxProperty* LandingCell(const LudoPlayer* mover) {
    LudoMatchController* mc = mover->mc ? mover->mc : LudoMatchController::Inst;
    if (!mc) return nullptr;
    // Positions and rolls come from the server: added in 64 bits, a hostile pair cannot wrap.
    const int64_t at = int64_t{mover->MovementStep} + mc->dicenumber;
    if (at < 1 || at > 57) return nullptr;
    return mover->CellAt(static_cast<int>(at));
}

}  // namespace

bool GameManager::checkIfSameColorTokenInSamePlace(LudoPlayer* mover) {
    LudoBoxProperty* landing = LandingCell(mover);
    if (!landing || landing->PlayerAdd.size() != 1 || landing->box_type == BoxType::Star)
        return false;
    return landing->PlayerAdd[0]->tokenColor() != mover->tokenColor();
}

bool GameManager::CanKill(LudoPlayer* mover) {
    KillDataAll.clear();
    bool result = false;
    const int p = mover->MovementStep;
    for (LudoPlayer* victim : ALLKUKARIS) {
        if (victim->tokenColor() == mover->tokenColor() ||
            victim->node()->name() == mover->node()->name())
            continue;
        const int v = victim->MovementStep;
        if (v < 2 || p < 1 || v > 51 || p > 51) continue;
        LudoBoxProperty* cell = victim->CellAt(v);
        if (!cell || cell->box_type == BoxType::Star) continue;
        if (cell != LandingCell(mover) || !checkIfSameColorTokenInSamePlace(mover)) continue;
        KILL_Player_Index = getSeatIndexFromHomePlayerTokenColor(victim->tokenColor());
        KILL_Kukari_Index = victim->playerno - 1;
        KillDataAll.push_back({KILL_Player_Index, KILL_Kukari_Index, v - 1});
        result = true;
    }
    return result;
}

}  // namespace client
