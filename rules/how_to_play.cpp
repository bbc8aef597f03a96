#include "rules/how_to_play.h"

namespace rules {

std::string HowToPlay(const MatchSettings& s) {
    std::string text =
        "Roll the die and race your four tokens round the board into your home.\n\n"
        "All four start on the board, on your first cell: any roll moves them.\n\n"
        "A six, a capture or a token reaching home gives another roll; a third six in a row "
        "passes the turn.\n\n"
        "Land on a lone rival token to send it back to its start, except on the star cells. "
        "Two tokens on one cell are safe.\n\n"
        "A token goes home with the exact roll.\n\n";
    text += "A point for every step, ";
    text += std::to_string(s.captureBonus);
    text += " for a capture, ";
    text += std::to_string(s.homeBonus);
    text += " for a token home: the first to ";
    text += std::to_string(s.winScore);
    text += " points (or with all four home) wins.";
    return text;
}

}  // namespace rules
