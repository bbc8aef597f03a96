/*
 * Passes each winner's prize object from a server message to the result screen's setter for that
 * rank.
 */
#include "client/net/prize_tooltips.h"

#include "client/table/ludo_winning_controller.h"

namespace client::table_events {

void ShowPrizeTooltips(const Json& data) {
    LudoWinningController* w = LudoWinningController::Inst;
    if (!w || !data.is_object()) return;
    using Setter = void (LudoWinningController::*)(const Json&);
    // Pairs each key with its setter, so the two must stay in step.
    static const std::pair<const char*, Setter> ranks[4] = {
        {"firstWinner", &LudoWinningController::setFirstTextData},
        {"secondWinner", &LudoWinningController::setSecondTextData},
        {"thirdWinner", &LudoWinningController::setThirdTextData},
        {"fourthWinner", &LudoWinningController::setForthTextData},
    };
    for (const auto& [key, set] : ranks)
        if (data.contains(key) && data[key].is_object()) (w->*set)(data[key]);
}

}  // namespace client::table_events
