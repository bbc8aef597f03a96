/*
 * Turns path positions into shared track cells so that tokens of different seats can be compared,
 * and builds the move and capture rules on that. Nothing here keeps state. FindCapture looks at
 * the board before the move and adds the roll itself.
 */
#include "rules/board.h"

#include <algorithm>

namespace rules {

bool IsStarCell(int cell) {
    static constexpr std::array<int, 8> kStars{0, 8, 13, 21, 26, 34, 39, 47};
    return std::find(kStars.begin(), kStars.end(), cell) != kStars.end();
}

// Seat 1 at position 40 gives (13 + 39) % 52 = 0, the cell where seat 0 starts.
int TrackCell(int seat, int pos) {
    if (pos < 1 || pos > kLastTrackPos) return -1;
    return (13 * seat + pos - 1) % kTrackCells;
}

bool IsMovable(int pos, int roll) {
    // Home needs an exact roll: from 55 a 2 arrives, a 3 is refused.
    if (pos + roll > kHomePos) return false;
    return pos != 0 || roll == 6;
}

std::vector<int> MovableTokens(const Tokens& tokens, int roll) {
    std::vector<int> out;
    for (int i = 0; i < kTokens; ++i)
        if (IsMovable(tokens[i], roll)) out.push_back(i);
    return out;
}

std::optional<Capture> FindCapture(std::span<const Piece> pieces, int seat, int token, int roll) {
    const auto mover =
        std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.seat == seat; });
    if (mover == pieces.end()) return std::nullopt;
    const int from = mover->tokens[token];
    if (from < 1 || from > kLastTrackPos) return std::nullopt;
    const int cell = TrackCell(seat, from + roll);
    if (cell < 0 || IsStarCell(cell)) return std::nullopt;
    int found = 0;
    Capture victim;
    int victimPos = 0;
    for (const Piece& p : pieces) {
        for (int i = 0; i < kTokens; ++i) {
            if (p.seat == seat && i == token) continue;
            if (TrackCell(p.seat, p.tokens[i]) != cell) continue;
            ++found;
            victim = {p.seat, i};
            victimPos = p.tokens[i];
        }
    }
    // Tokens of every seat were counted, so two on the cell block the capture.
    if (found != 1 || victim.seat == seat || victimPos < 2) return std::nullopt;
    return victim;
}

}  // namespace rules
