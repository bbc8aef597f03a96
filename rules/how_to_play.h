#pragma once
// The rules as the players read them ("How to play"), said from the rules this library plays:
// where the tokens start, the extra rolls, captures and safe cells, the exact roll home, the
// points and the end, with the numbers of the given settings.
#include <string>

#include "rules/match.h"

namespace rules {

std::string HowToPlay(const MatchSettings& settings = {});

}  // namespace rules
