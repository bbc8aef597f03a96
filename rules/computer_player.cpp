#include "rules/computer_player.h"

#include <algorithm>
#include <vector>

namespace rules {
namespace {

const Piece* Find(std::span<const Piece> pieces, int seat) {
    for (const Piece& p : pieces)
        if (p.seat == seat) return &p;
    return nullptr;
}

int ChooseNormal(std::span<const Piece> pieces, int seat, int roll) {
    const Piece& mine = *Find(pieces, seat);
    const auto movable = MovableTokens(mine.tokens, roll);
    if (movable.empty()) return -1;
    for (int i : movable)
        if (FindCapture(pieces, seat, i, roll)) return i;
    int best = movable[0];
    for (int i : movable)
        if (mine.tokens[i] > mine.tokens[best]) best = i;
    return best;
}

// Chance that each of `seat`'s tokens is captured before its next turn: every opponent rolls
// once and is assumed to take a capture of that token whenever one of its rolls allows it.
std::array<double, kTokens> Danger(std::span<const Piece> pieces, int seat) {
    std::array<double, kTokens> safe{1, 1, 1, 1};
    for (const Piece& opp : pieces) {
        if (opp.seat == seat) continue;
        std::array<int, kTokens> rollsHitting{};
        for (int roll = 1; roll <= 6; ++roll) {
            std::array<bool, kTokens> hit{};
            for (int t = 0; t < kTokens; ++t) {
                if (!IsMovable(opp.tokens[t], roll)) continue;
                const auto c = FindCapture(pieces, opp.seat, t, roll);
                if (c && c->seat == seat) hit[c->token] = true;
            }
            for (int i = 0; i < kTokens; ++i) rollsHitting[i] += hit[i];
        }
        for (int i = 0; i < kTokens; ++i) safe[i] *= 1.0 - rollsHitting[i] / 6.0;
    }
    std::array<double, kTokens> danger{};
    for (int i = 0; i < kTokens; ++i) danger[i] = 1.0 - safe[i];
    return danger;
}

// How much a position is worth to `seat`: its score lead, minus what its exposed tokens stand
// to lose, plus what the opponents' exposed tokens may give it.
double Value(std::span<const Piece> pieces, int seat, const MatchSettings& s) {
    auto score = [&](const Piece& p) {
        int v = 0;
        for (int pos : p.tokens) v += std::max(0, pos - 1) + (pos == kHomePos ? s.homeBonus : 0);
        return v;
    };
    double mine = 0;
    double bestOther = 0;
    double others = 0;
    int rivals = 0;
    for (const Piece& p : pieces) {
        if (p.seat == seat) {
            mine = score(p);
        } else {
            bestOther = std::max<double>(bestOther, score(p));
            others += score(p);
            ++rivals;
        }
    }
    const double rivalsScore = rivals ? 0.5 * bestOther + 0.5 * others / rivals : 0;
    double v = mine - rivalsScore;
    const Piece& me = *Find(pieces, seat);
    const auto danger = Danger(pieces, seat);
    for (int i = 0; i < kTokens; ++i) {
        // A captured token loses its steps and gives the capturer its bonus.
        v -= danger[i] * (std::max(0, me.tokens[i] - 1) + s.captureBonus);
    }
    // Tokens in the home column are out of reach: a small push to bring them in.
    for (int pos : me.tokens)
        if (pos > kLastTrackPos) v += 2;
    // The opponents' exposed tokens, worth a little less: they move before this seat again.
    for (const Piece& p : pieces) {
        if (p.seat == seat) continue;
        const auto exposed = Danger(pieces, p.seat);
        for (int i = 0; i < kTokens; ++i)
            v += 0.6 * exposed[i] * (std::max(0, p.tokens[i] - 1) + s.captureBonus);
    }
    return v;
}

// The next opponent's roll, averaged over its six faces, with that opponent modelled as the
// server's bot; the outcome is then valued statically.
double LookAhead(std::vector<Piece>& pieces, int seat, const MatchSettings& s) {
    int oppIndex = -1;
    const int n = static_cast<int>(pieces.size());
    for (int k = 0; k < n; ++k)
        if (pieces[k].seat == seat) oppIndex = (k + 1) % n;
    if (oppIndex < 0 || pieces[oppIndex].seat == seat) return Value(pieces, seat, s);
    double total = 0;
    const std::vector<Piece> base = pieces;
    for (int roll = 1; roll <= 6; ++roll) {
        pieces = base;
        const int opp = pieces[oppIndex].seat;
        const int t = ChooseNormal(pieces, opp, roll);
        if (t >= 0) {
            const auto c = FindCapture(pieces, opp, t, roll);
            pieces[oppIndex].tokens[t] += roll;
            double bonus = 0;
            if (c) {
                for (Piece& p : pieces)
                    if (p.seat == c->seat) p.tokens[c->token] = kStartPos;
                bonus = s.captureBonus;
            }
            total += Value(pieces, seat, s) - bonus;
        } else {
            total += Value(pieces, seat, s);
        }
    }
    pieces = base;
    return total / 6;
}

int ChooseHard(std::span<const Piece> pieces, int seat, int roll, const MatchSettings& s) {
    const Piece& mine = *Find(pieces, seat);
    const auto movable = MovableTokens(mine.tokens, roll);
    if (movable.empty()) return -1;
    int best = movable[0];
    double bestValue = -1e18;
    std::vector<Piece> next(pieces.begin(), pieces.end());
    for (int t : movable) {
        std::copy(pieces.begin(), pieces.end(), next.begin());
        Piece& me =
            *std::find_if(next.begin(), next.end(), [&](const Piece& p) { return p.seat == seat; });
        const auto capture = FindCapture(pieces, seat, t, roll);
        me.tokens[t] += roll;
        double v = 0;
        if (capture) {
            for (Piece& p : next)
                if (p.seat == capture->seat) p.tokens[capture->token] = kStartPos;
            v += s.captureBonus;
        }
        // A capture, a six or a token home gives another roll, worth about one average move.
        if (capture || roll == 6 || me.tokens[t] == kHomePos) v += 4;
        v += LookAhead(next, seat, s);
        if (v > bestValue) {
            bestValue = v;
            best = t;
        }
    }
    return best;
}

}  // namespace

std::string_view StrengthName(Strength s) {
    switch (s) {
        case Strength::Easy:
            return "easy";
        case Strength::Normal:
            return "normal";
        case Strength::Hard:
            return "hard";
    }
    return "normal";
}

bool StrengthFromName(std::string_view name, Strength& out) {
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        if (StrengthName(s) == name) {
            out = s;
            return true;
        }
    }
    return false;
}

int ChooseToken(std::span<const Piece> pieces, int seat, int roll, Strength strength,
                std::mt19937& rng, const MatchSettings& settings) {
    const Piece* mine = Find(pieces, seat);
    if (!mine) return -1;
    switch (strength) {
        case Strength::Easy: {
            const auto movable = MovableTokens(mine->tokens, roll);
            if (movable.empty()) return -1;
            std::uniform_int_distribution<std::size_t> pick(0, movable.size() - 1);
            return movable[pick(rng)];
        }
        case Strength::Normal:
            return ChooseNormal(pieces, seat, roll);
        case Strength::Hard:
            return ChooseHard(pieces, seat, roll, settings);
    }
    return -1;
}

}  // namespace rules
