// How many messages a table announces over a whole four-seat game to the normal win score, at
// each strength of the computer players (fair dice): what a kept game's replay must hold. One
// message per turn start, roll, move, capture, missed turn, leaver and the result, plus the
// table's three opening ones ("GTI", "PSCO", "TAD").
//   bench_rules_game_length [--games N]

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rules/computer_player.h"
#include "rules/match.h"

namespace {

using rules::Strength;

constexpr int kOpening = 3;

int MessagesOfOneGame(Strength s, std::mt19937& rng) {
    std::uniform_int_distribution<int> die(1, 6);
    rules::Match m(4, {0, 1, 2, 3});
    rules::MatchEvents events;
    m.Begin(events);
    size_t count = events.size();
    for (int turns = 0; m.status() == rules::Status::Running && m.turn() && turns < 100000;
         ++turns) {
        const int si = m.turn()->seat;
        events.clear();
        if (m.turn()->stage == rules::Stage::Roll) m.Roll(si, die(rng), events);
        if (m.turn()->stage == rules::Stage::Move) {
            const auto board = m.pieces();
            m.Move(si, rules::ChooseToken(board, si, m.turn()->dice, s, rng, m.settings()), events);
        }
        m.Continue(events);
        count += events.size();
    }
    return kOpening + static_cast<int>(count);
}

}  // namespace

int main(int argc, char** argv) {
    int games = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--games") == 0) games = std::max(1, std::atoi(argv[i + 1]));
    std::printf("four seats, win score %d, %d games each\n", rules::kWinScore, games);
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        std::mt19937 rng(7);
        std::vector<int> counts;
        for (int g = 0; g < games; ++g) counts.push_back(MessagesOfOneGame(s, rng));
        std::sort(counts.begin(), counts.end());
        long sum = 0;
        for (int c : counts) sum += c;
        std::printf("%-7s mean %6.0f  median %5d  p99 %5d  longest %5d messages\n",
                    std::string(rules::StrengthName(s)).c_str(), double(sum) / games,
                    counts[counts.size() / 2], counts[counts.size() * 99 / 100], counts.back());
    }
    return 0;
}
