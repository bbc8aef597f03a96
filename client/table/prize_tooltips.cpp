/*
 * Hands up to four rank prizes to the winning controller; an absent rank's setter is not called,
 * and without a controller nothing happens.
 */
#include "client/table/prize_tooltips.h"

#include "client/table/ludo_winning_controller.h"

namespace client::table_events {

void ShowPrizeTooltips(const messages::RankPrizes& prizes) {
    LudoWinningController* w = LudoWinningController::Inst;
    if (!w) return;
    if (prizes[0]) w->setFirstTextData(*prizes[0]);
    if (prizes[1]) w->setSecondTextData(*prizes[1]);
    if (prizes[2]) w->setThirdTextData(*prizes[2]);
    if (prizes[3]) w->setForthTextData(*prizes[3]);
}

}  // namespace client::table_events
