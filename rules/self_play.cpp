/*
 * Drives a match through its public calls alone: roll, choose a token, move, continue, until it
 * finishes or the turn limit is reached.
 */
#include "rules/self_play.h"

namespace rules {

SelfPlayResult PlayOut(Match& m, const std::array<Strength, 4>& strengths, std::mt19937& rng,
                       int maxTurns) {
    std::uniform_int_distribution<int> die(1, 6);
    MatchEvents events;
    if (!m.turn() && m.status() == Status::Running) m.Begin(events);
    SelfPlayResult result;
    while (m.status() == Status::Running && m.turn() && result.turns < maxTurns) {
        const int si = m.turn()->seat;
        events.clear();
        if (m.turn()->stage == Stage::Roll) m.Roll(si, die(rng), events);
        // Skipped when the roll passes; otherwise some token can move, so ChooseToken finds one.
        if (m.turn()->stage == Stage::Move) {
            const auto board = m.pieces();
            m.Move(si, ChooseToken(board, si, m.turn()->dice, strengths[si], rng, m.settings()),
                   events);
        }
        m.Continue(events);
        // An extra roll counts as a turn of its own towards maxTurns.
        ++result.turns;
    }
    result.finished = m.status() == Status::Finished;
    if (result.finished && !m.ranking().empty()) result.winner = m.ranking().front();
    return result;
}

}  // namespace rules
