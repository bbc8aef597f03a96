// The computer players against each other: win rates of each pairing over many simulated games
// (two seats, the first move alternating), one hard player at a four-seat table of normal ones,
// then the cost of one simulated game at each strength.
//   bench_rules_strengths [--games N] [benchmark flags]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "rules/self_play.h"

namespace {

using rules::Strength;

struct Tally {
    int games = 0;
    int wins = 0;
    int unfinished = 0;
    long turns = 0;
};

// `a` against `b` at a two-seat table; `a` takes seat 0 (and the first turn) in every other game.
Tally Pairing(Strength a, Strength b, int games, unsigned seed) {
    std::mt19937 rng(seed);
    Tally t;
    for (int g = 0; g < games; ++g) {
        const int seatA = g % 2 == 0 ? 0 : 2;
        std::array<Strength, 4> strengths{b, b, b, b};
        strengths[seatA] = a;
        rules::Match m(2, {0, 2});
        const auto r = rules::PlayOut(m, strengths, rng);
        ++t.games;
        t.turns += r.turns;
        if (!r.finished) ++t.unfinished;
        if (r.winner == seatA) ++t.wins;
    }
    return t;
}

// One `a` player among three `b` players, its seat rotating.
Tally FourSeats(Strength a, Strength b, int games, unsigned seed) {
    std::mt19937 rng(seed);
    Tally t;
    for (int g = 0; g < games; ++g) {
        const int seatA = g % 4;
        std::array<Strength, 4> strengths{b, b, b, b};
        strengths[seatA] = a;
        rules::Match m(4, {0, 1, 2, 3});
        const auto r = rules::PlayOut(m, strengths, rng);
        ++t.games;
        t.turns += r.turns;
        if (!r.finished) ++t.unfinished;
        if (r.winner == seatA) ++t.wins;
    }
    return t;
}

void Print(const char* label, const Tally& t, double fair) {
    const double p = double(t.wins) / t.games;
    const double margin = 1.96 * std::sqrt(p * (1 - p) / t.games);  // 95% interval
    std::printf(
        "%-28s %6d games  wins %5.1f%% +- %.1f  (even would be %.0f%%)  %5.1f turns/game%s\n",
        label, t.games, 100 * p, 100 * margin, 100 * fair, double(t.turns) / t.games,
        t.unfinished ? "  UNFINISHED GAMES" : "");
}

void BM_Game(benchmark::State& state) {
    const auto s = static_cast<Strength>(state.range(0));
    std::mt19937 rng(99);
    for (auto _ : state) {
        rules::Match m(4, {0, 1, 2, 3});
        benchmark::DoNotOptimize(rules::PlayOut(m, {s, s, s, s}, rng));
    }
    state.SetLabel(std::string("four ") + std::string(rules::StrengthName(s)) +
                   " players, one game");
}
BENCHMARK(BM_Game)
    ->Arg(int(Strength::Easy))
    ->Arg(int(Strength::Normal))
    ->Arg(int(Strength::Hard))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int games = 4000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--games") == 0) games = std::max(1, std::atoi(argv[i + 1]));
    std::printf("Win rates of the first named player:\n");
    Print("normal vs easy", Pairing(Strength::Normal, Strength::Easy, games, 1), 0.5);
    Print("hard vs normal", Pairing(Strength::Hard, Strength::Normal, games, 2), 0.5);
    Print("hard vs easy", Pairing(Strength::Hard, Strength::Easy, games, 3), 0.5);
    Print("hard among three normal", FourSeats(Strength::Hard, Strength::Normal, games, 4), 0.25);
    Print("normal among three easy", FourSeats(Strength::Normal, Strength::Easy, games, 5), 0.25);
    std::printf("\n");
    // Leave only the benchmark's own flags to it.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0) {
            ++i;
            continue;
        }
        rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
