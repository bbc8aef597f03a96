/*
 * Reads the game's result into a WinnerDeclared and writes it back. Failures are contained at two
 * levels: a bad "players" list is held in its Field and leaves the prizes readable, while within
 * an entry the score and the prize have Fields of their own. DecodeRankPrizes and PutRankPrizes
 * also serve the rejoin, and both tie index 0 to "firstWinner" and index 3 to "fourthWinner".
 */
#include "client/net/messages/result.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/messages/record_encode.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

namespace {

ResultEntry DecodeResultEntry(const Json& p) {
    ResultEntry e;
    // An entry that is not an object is still kept, so that the later ones hold their place in the
    // finishing order.
    e.object = p.is_object();
    e.hasKeys = e.object && !p.empty();
    // contains() comes first because operator[] on a const object needs the key to exist.
    if (e.object && p.contains("ui") && p["ui"].is_object()) {
        const Json& ui = p["ui"];
        if (ui.contains("_id")) e.userId = ServerText(ui["_id"]);
        if (ui.contains("un")) e.name = ServerText(ui["un"]);
    }
    e.score = TryRead([&] { return ServerText(p, "score"); });
    e.prize = TryRead([&] { return ServerText(p, "prize"); });
    if (e.object && p.contains("prize")) e.rowPrize = ServerText(p["prize"]);
    try {
        // si is stored before the name is read, so a seat whose name fails keeps si and lacks only
        // seatName.
        e.si = table_events::SeatValue(p, "si");
        e.seatName = ServerText(ServerField(p, "ui"), "un");
    } catch (const ServerValueError&) {
        // no seat, or no name for it: the seat keeps its label
    }
    return e;
}

std::vector<ResultEntry> DecodeResultEntries(const Json& data) {
    const Json& players = ServerField(data, "players");
    // Thrown inside the TryRead of DecodeWinnerDeclared, so it ends up in the Field of the
    // players.
    if (!players.is_array()) throw ServerValueError("\"players\" is not an array");
    std::vector<ResultEntry> out;
    for (const Json& p : players) out.push_back(DecodeResultEntry(p));
    return out;
}

}  // namespace

RankPrizes DecodeRankPrizes(const Json& data) {
    static const char* const kRanks[4] = {"firstWinner", "secondWinner", "thirdWinner",
                                          "fourthWinner"};
    RankPrizes prizes;
    if (!data.is_object()) return prizes;
    for (size_t i = 0; i < 4; ++i) {
        // A rank that is absent or not an object stays nullopt and does not shift the later ones.
        if (!data.contains(kRanks[i]) || !data[kRanks[i]].is_object()) continue;
        const Json& rank = data[kRanks[i]];
        PrizeTexts t;
        t.winning = TryRead([&] { return ServerText(rank, "winning"); });
        t.bonus = TryRead([&] { return ServerText(rank, "bonus"); });
        prizes[i] = std::move(t);
    }
    return prizes;
}

WinnerDeclared DecodeWinnerDeclared(const Json& data) {
    WinnerDeclared w;
    if (HasServerField(data, "tbid")) w.tbid = ServerText(data, "tbid");
    w.players = TryRead([&] { return DecodeResultEntries(data); });
    w.prizes = DecodeRankPrizes(data);
    return w;
}

namespace {

constexpr const char* kRankKeys[4] = {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"};

// An entry that is not an object comes back as null; "seatName" follows from "si" and "un".
Json EncodeResultEntry(const ResultEntry& e) {
    if (!e.object) return nullptr;
    Json out = Json::object();
    if (!e.hasKeys) return out;
    if (e.si) out["si"] = *e.si;
    if (e.userId || e.name) {
        Json ui = Json::object();
        if (e.userId) ui["_id"] = *e.userId;
        if (e.name) ui["un"] = *e.name;
        out["ui"] = std::move(ui);
    }
    if (e.score.ok()) out["score"] = *e.score;
    // The Field's text wins; rowPrize stands in when that read failed but the key was there.
    if (e.prize.ok())
        out["prize"] = *e.prize;
    else if (e.rowPrize)
        out["prize"] = *e.rowPrize;
    return out;
}

}  // namespace

void PutRankPrizes(Json& out, const RankPrizes& prizes) {
    for (size_t i = 0; i < 4; ++i) {
        if (!prizes[i]) continue;
        Json rank = Json::object();
        if (prizes[i]->winning.ok()) rank["winning"] = *prizes[i]->winning;
        if (prizes[i]->bonus.ok()) rank["bonus"] = *prizes[i]->bonus;
        out[kRankKeys[i]] = std::move(rank);
    }
}

Json EncodeData(const WinnerDeclared& w) {
    Json out = Json::object();
    if (w.tbid) out["tbid"] = *w.tbid;
    // A list that read as empty is written as [], while one that failed leaves the key out.
    if (w.players.ok()) {
        Json players = Json::array();
        for (const ResultEntry& e : *w.players) players.push_back(EncodeResultEntry(e));
        out["players"] = std::move(players);
    }
    PutRankPrizes(out, w.prizes);
    return out;
}

}  // namespace client::messages
