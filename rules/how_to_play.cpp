/*
 * Builds the rules text shown to players by joining fixed paragraphs with a points line whose
 * bonuses and win score are taken from the given settings.
 */
#include "rules/how_to_play.h"

namespace rules {

std::string HowToPlay(const MatchSettings& s) {
    std::string text =
        "Race your four tokens round the board into your home.\n\n"
        "All four start on the board: any roll moves them.\n\n"
        "A six, a capture or a token reaching home gives another roll; a third six in a row "
        "passes the turn.\n\n"
        "Land on a lone rival to send it back to its start, except on a star. Two tokens on a "
        "cell are safe.\n\n"
        "A token goes home with the exact roll.\n\n";
    // With the default settings this reads "A point a step, 20 a capture, 10 a token home: the
    // first to 200 points", followed by the quick-game sentence.
    text += "A point a step, ";
    text += std::to_string(s.captureBonus);
    text += " a capture, ";
    text += std::to_string(s.homeBonus);
    text += " a token home: the first to ";
    text += std::to_string(s.winScore);
    text += " points (or all four home) wins.";
    // A quick game is the same game to a lower score.
    if (s.winScore != kQuickWinScore) {
        text += " A quick game ends at ";
        text += std::to_string(kQuickWinScore);
        text += " points.";
    }
    return text;
}

}  // namespace rules
