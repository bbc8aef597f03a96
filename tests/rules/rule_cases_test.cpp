// The shared rule cases (rule_cases.json), played on the client's rules library. The server's
// node tests run the same file on the server's table code.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "rules/board.h"
#include "rules/computer_player.h"
#include "rules/match.h"

namespace {

using nlohmann::json;

// The function-local static is parsed on the first call and then shared by the tests, so the
// returned reference stays valid for the rest of the run. If the file can't be opened, json::parse
// gets no input and throws in whichever test asked first; a later call tries again, because a
// static whose initializer threw is not yet initialized.
const json& Cases() {
    static const json cases = [] {
        std::ifstream in(LUDO_RULE_CASES);
        return json::parse(in);
    }();
    return cases;
}

std::vector<rules::Piece> Pieces(const json& list) {
    std::vector<rules::Piece> out;
    for (const auto& p : list)
        out.push_back({p.at("seat").get<int>(), p.at("tokens").get<rules::Tokens>()});
    return out;
}

// The same keys the node runner keeps of each server message.
json Wire(const rules::MatchEvent& e, const rules::Match& m) {
    using K = rules::MatchEvent::Kind;
    // Results are compared with the case file as JSON, where 12 and "12" differ. Scores therefore
    // go out as strings, while seats, tokens and dice stay numbers.
    switch (e.kind) {
        case K::TurnStart:
            return {{"en", "UTS"}, {"si", e.si}};
        case K::Roll:
            return {{"en", "RC"}, {"si", e.si}, {"diceValue", e.dice}};
        case K::Move:
            return {{"en", "MUK"},
                    {"si", e.si},
                    {"kukari", e.token},
                    {"diceValue", e.dice},
                    {"score", std::to_string(e.score)}};
        case K::Kill:
            return {{"en", "KUK"},
                    {"si", e.si},
                    {"kukari", e.token},
                    {"score", std::to_string(e.score)}};
        case K::TimeOut:
            return {{"en", "TUT"}, {"si", e.si}, {"timeOutCount", e.timeOutCount}};
        case K::Left: {
            json lt = {{"en", "LT"}, {"si", e.si}};
            // The key is added only for a timed-out seat. Objects compare key by key, so writing
            // false here would not match an expected event that lacks the key.
            if (e.timedOut) lt["LFMM"] = true;
            return lt;
        }
        case K::Result: {
            json players = json::array();
            // Rank is the place in e.ranking, counted from 1: a ranking of {2, 0} gives seat 2
            // rank 1 and seat 0 rank 2. The scores are read from the match as it stands when Wire
            // is called, which in the Games test is after the last step.
            int rank = 1;
            for (int si : e.ranking)
                players.push_back({{"si", si},
                                   {"rank", rank++},
                                   {"score", std::to_string(m.scoreOf(*m.seat(si)))}});
            return {{"en", "WD"}, {"players", players}};
        }
        case K::Abandoned:
            return {{"en", "abandoned"}};
    }
    return {};
}

TEST(RuleCases, MovableTokens) {
    for (const auto& c : Cases().at("movable")) {
        // Vectors compare element by element, so the order of the movable tokens counts as well as
        // which ones they are.
        EXPECT_EQ(rules::MovableTokens(c.at("tokens").get<rules::Tokens>(), c.at("roll")),
                  c.at("want").get<std::vector<int>>())
            << c.dump();
    }
}

TEST(RuleCases, Captures) {
    for (const auto& c : Cases().at("captures")) {
        const auto pieces = Pieces(c.at("pieces"));
        const auto got = rules::FindCapture(pieces, c.at("seat"), c.at("token"), c.at("roll"));
        const json want = c.at("want");
        // A null want says that the roll captures nothing. Otherwise the ASSERT has to come before
        // the dereference of got; when it fails it ends the whole test, so the cases after it
        // don't run.
        if (want.is_null()) {
            EXPECT_FALSE(got) << c.at("name");
        } else {
            ASSERT_TRUE(got) << c.at("name");
            EXPECT_EQ(*got, (rules::Capture{want.at("seat"), want.at("token")})) << c.at("name");
        }
    }
}

TEST(RuleCases, NormalComputerPlayerIsTheServersBot) {
    std::mt19937 rng(1);
    for (const auto& c : Cases().at("normalPlayer")) {
        const auto pieces = Pieces(c.at("pieces"));
        EXPECT_EQ(
            rules::ChooseToken(pieces, c.at("seat"), c.at("roll"), rules::Strength::Normal, rng),
            c.at("want").get<int>())
            << c.at("name");
    }
}

TEST(RuleCases, Games) {
    for (const auto& c : Cases().at("games")) {
        const std::string name = c.at("name");
        rules::MatchSettings settings;
        if (c.contains("winScore")) settings.winScore = c.at("winScore");
        std::vector<int> present;
        for (const auto& [si, tokens] : c.at("tokens").items()) present.push_back(std::stoi(si));
        rules::Match m(c.at("maxSeat"), present, settings);
        // Tokens and the person flag are set before Begin, so the match starts from the position
        // of the case.
        for (const auto& [si, tokens] : c.at("tokens").items()) {
            m.seat(std::stoi(si))->tokens = tokens.get<rules::Tokens>();
            m.seat(std::stoi(si))->person = true;
        }
        rules::MatchEvents events;
        m.Begin(events);
        ASSERT_EQ(m.turn()->seat, c.at("first").get<int>()) << name;
        for (const auto& step : c.at("steps")) {
            // The seat in turn is read before the step, so rolls and moves are played for whoever
            // is due, with -1 when no turn is open. A step that names both a roll and a move runs
            // both, and refused then keeps the answer to the move.
            const int si = m.turn() ? m.turn()->seat : -1;
            std::optional<std::string> refused;
            if (step.contains("roll")) refused = m.Roll(si, step.at("roll"), events);
            if (step.contains("move")) refused = m.Move(si, step.at("move"), events);
            if (step.contains("timeout")) m.TimeOut(events);
            if (step.contains("leave")) m.Leave(step.at("leave"), events);
            // No refusal counts as an empty string, so a step without a "refused" key must be
            // accepted.
            EXPECT_EQ(refused.value_or(""), step.value("refused", ""))
                << name << ": " << step.dump();
            // Continue runs after refused steps too, and what it reports joins the same list.
            m.Continue(events);
        }
        // The list holds everything since Begin and is compared as a whole, so a missing, extra or
        // reordered event fails the case.
        json got = json::array();
        for (const auto& e : events) got.push_back(Wire(e, m));
        EXPECT_EQ(got, c.at("events")) << name;
        if (c.contains("tokens_after")) {
            json tokens = json::object();
            // Only active seats are written, keyed by seat number as a string. A seat that is no
            // longer active must therefore be absent from tokens_after too.
            for (const rules::Seat* s : m.activeSeats()) tokens[std::to_string(s->si)] = s->tokens;
            EXPECT_EQ(tokens, c.at("tokens_after")) << name;
        }
        if (c.contains("turn_after")) {
            EXPECT_EQ(m.turn() ? m.turn()->seat : -1, c.at("turn_after").get<int>()) << name;
        }
    }
}

}  // namespace
