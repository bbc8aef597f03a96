/*
 * Turns a local game into one JSON text and back, and keeps that text under a single settings key.
 * EncodeGame joins the set-up's view of a seat (name, strength) with the match's view (tokens,
 * captures) into one entry; DecodeGame splits them again and checks the fields against one
 * another. Its checks throw inside one try block, so a caller gets a whole game or a reason.
 * Neither the stage of the turn nor the moves within it are stored, so a resumed game plays the
 * stored turn from its beginning.
 */
#include "client/local/local_game_store.h"

#include <set>
#include <stdexcept>

#include "client/core/server_value.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace client::local {

namespace {

// Both bounds are allowed values. A number written with a fraction, such as 2.0, is not an integer
// to the JSON library and is refused like a missing key.
int IntIn(const Json& j, const char* key, int lo, int hi) {
    if (!j.contains(key) || !j.at(key).is_number_integer())
        throw std::runtime_error(std::string("\"") + key + "\" is missing or not a whole number");
    const int v = j.at(key).get<int>();
    if (v < lo || v > hi) throw std::runtime_error(std::string("\"") + key + "\" is out of range");
    return v;
}

// Only a JSON true or false passes; 0, 1 or "true" as text throws.
bool Flag(const Json& j, const char* key) {
    if (!j.contains(key) || !j.at(key).is_boolean())
        throw std::runtime_error(std::string("\"") + key + "\" is missing or not a flag");
    return j.at(key).get<bool>();
}

}  // namespace

// Seats are written in the order of setup.seats, and one that the match does not have is skipped.
// `powers` is indexed by seat number, not by place in that list: with seats 0 and 2, the second
// entry takes powers[2].
std::string EncodeGame(const LocalGameSetup& setup, const rules::Match& match,
                       const std::array<Powers, 4>& powers) {
    Json seats = Json::array();
    for (const LocalSeat& info : setup.seats) {
        const rules::Seat* s = match.seat(info.si);
        if (!s) continue;
        seats.push_back({{"si", s->si},
                         {"name", info.name},
                         {"person", info.person},
                         {"strength", std::string(rules::StrengthName(info.strength))},
                         {"tokens", s->tokens},
                         {"captures", s->captures},
                         {"timeOutCount", s->timeOutCount},
                         {"left", s->left},
                         {"powers", powers[static_cast<size_t>(s->si)]}});
    }
    const auto& turn = match.turn();
    // Without a running turn the seat is written as -1. DecodeGame accepts 0 to 3 only, so such a
    // text cannot be resumed.
    Json game = {{"version", 1},
                 {"mode", ModeName(setup.mode)},
                 {"maxSeat", setup.maxSeat},
                 {"winScore", setup.winScore},
                 {"personTimer", setup.personTimer},
                 {"seats", seats},
                 {"turn", turn ? turn->seat : -1},
                 {"sixes", turn ? turn->sixes : 0},
                 {"lastDice", match.lastDice()},
                 {"leaveOrder", match.leaveOrder()}};
    // Added for quick games only: a normal game is stored as before.
    if (setup.quick) game["quick"] = true;
    return game.dump();
}

std::optional<StoredGame> DecodeGame(const std::string& text, std::string& error) {
    // With exceptions switched off here, a malformed text gives a discarded value, which the first
    // check in the try block turns into an ordinary error.
    const Json game = Json::parse(text, nullptr, false);
    try {
        if (game.is_discarded() || !game.is_object()) throw std::runtime_error("not a JSON object");
        if (IntIn(game, "version", 1, 1) != 1) throw std::runtime_error("unknown version");
        StoredGame out;
        if (!game.contains("mode") || !game.at("mode").is_string() ||
            !ModeFromName(game.at("mode").get<std::string>(), out.setup.mode))
            throw std::runtime_error("unknown \"mode\"");
        out.setup.maxSeat = IntIn(game, "maxSeat", 2, 4);
        out.setup.winScore = IntIn(game, "winScore", 1, 100000);
        out.setup.personTimer = Flag(game, "personTimer");
        // Stored before quick games existed: a normal one.
        out.setup.quick = game.contains("quick") && Flag(game, "quick");
        if (!game.contains("seats") || !game.at("seats").is_array())
            throw std::runtime_error("\"seats\" is not a list");
        // The seats that have not left, collected while reading so that the checks after the loop
        // can ask whether enough players remain and whether the turn belongs to one of them.
        std::set<int> active;
        for (const Json& j : game.at("seats")) {
            LocalSeat info;
            rules::Seat seat;
            // The seat number goes into two records: `info` for the set-up and `seat` for the
            // match. They must agree, because names and strengths are later looked up by that
            // number.
            info.si = seat.si = IntIn(j, "si", 0, 3);
            if (!j.contains("name") || !j.at("name").is_string())
                throw std::runtime_error("a seat has no name");
            info.name = j.at("name").get<std::string>();
            info.person = seat.person = Flag(j, "person");
            if (!j.contains("strength") || !j.at("strength").is_string() ||
                !rules::StrengthFromName(j.at("strength").get<std::string>(), info.strength))
                throw std::runtime_error("a seat has no known strength");
            if (!j.contains("tokens") || !j.at("tokens").is_array() || j.at("tokens").size() != 4)
                throw std::runtime_error("a seat does not have four tokens");
            for (int i = 0; i < 4; ++i) {
                const Json& pos = j.at("tokens").at(i);
                if (!pos.is_number_integer() || pos.get<int>() < 0 ||
                    pos.get<int>() > rules::kHomePos)
                    throw std::runtime_error("a token position is out of range");
                seat.tokens[i] = pos.get<int>();
            }
            seat.captures = IntIn(j, "captures", 0, 100000);
            seat.timeOutCount = IntIn(j, "timeOutCount", 0, 100);
            seat.left = Flag(j, "left");
            // Added later: a game stored before holds the start counts of a person.
            Powers& powers = out.powers[static_cast<size_t>(seat.si)];
            powers = info.person ? kStartPowers : Powers{};
            // When the list is there, its four counts replace the defaults set above. A bad count
            // in the middle throws, and the half-filled `out` is dropped with it.
            if (j.contains("powers")) {
                const Json& p = j.at("powers");
                if (!p.is_array() || p.size() != 4)
                    throw std::runtime_error("a seat's powers are not four counts");
                for (size_t k = 0; k < 4; ++k) {
                    if (!p.at(k).is_number_integer() || p.at(k).get<int>() < 0 ||
                        p.at(k).get<int>() > 100000)
                        throw std::runtime_error("a power count is out of range");
                    powers[k] = p.at(k).get<int>();
                }
            }
            if (!seat.left) active.insert(seat.si);
            out.setup.seats.push_back(info);
            out.seats.push_back(seat);
        }
        // Run after the loop because it judges the seats together with maxSeat and the mode, which
        // no single entry can show.
        const std::string bad = CheckSetup(out.setup);
        if (!bad.empty()) throw std::runtime_error(bad);
        // Seats that left stay in the lists but do not count: three stored seats with two of them
        // left hold one active player, and the game is refused.
        if (active.size() < 2) throw std::runtime_error("fewer than two players are left");
        out.turnSeat = IntIn(game, "turn", 0, 3);
        if (!active.count(out.turnSeat))
            throw std::runtime_error("the turn is not an active seat's");
        out.sixes = IntIn(game, "sixes", 0, 2);
        out.lastDice = IntIn(game, "lastDice", 1, 6);
        if (!game.contains("leaveOrder") || !game.at("leaveOrder").is_array())
            throw std::runtime_error("\"leaveOrder\" is not a list");
        for (const Json& si : game.at("leaveOrder")) {
            if (!si.is_number_integer()) throw std::runtime_error("a leaver is not a seat");
            out.leaveOrder.push_back(si.get<int>());
        }
        return out;
    } catch (const std::exception& e) {
        // Reached by the checks above and by the JSON library's own exceptions alike. `error` is
        // written on this path only, so a caller should test the result, not the text.
        error = e.what();
        return std::nullopt;
    }
}

// There is one key, so this replaces the game stored before it. Without settings nothing is stored
// and nothing is reported.
void StoreGame(const LocalGameSetup& setup, const rules::Match& match,
               const std::array<Powers, 4>& powers) {
    if (auto* prefs = engine::Settings::Current())
        prefs->SetString(kStoredGameKey, EncodeGame(setup, match, powers));
}

// A missing key is the normal case and returns nothing without a log line. A game that decodes
// stays stored, so it can be loaded again until the next StoreGame or ForgetStoredGame.
std::optional<StoredGame> LoadStoredGame() {
    auto* prefs = engine::Settings::Current();
    if (!prefs || !prefs->HasKey(kStoredGameKey)) return std::nullopt;
    std::string error;
    auto game = DecodeGame(prefs->GetString(kStoredGameKey), error);
    if (!game) {
        engine::log::Error("local game: the stored game cannot be resumed ({}); it is dropped",
                           error);
        prefs->DeleteKey(kStoredGameKey);
    }
    return game;
}

// Looks only for a text that is not empty and does not decode it. LoadStoredGame can therefore
// still return nothing after this said true.
bool HasStoredGame() {
    auto* prefs = engine::Settings::Current();
    return prefs && prefs->HasKey(kStoredGameKey) && !prefs->GetString(kStoredGameKey).empty();
}

void ForgetStoredGame() {
    if (auto* prefs = engine::Settings::Current()) prefs->DeleteKey(kStoredGameKey);
}

}  // namespace client::local
