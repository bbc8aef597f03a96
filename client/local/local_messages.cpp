#include "client/local/local_messages.h"

namespace client::local {

namespace {

const char* const kColours[] = {"blue", "red", "green", "yellow"};

std::string IdFor(const TableFacts& t, int si) {
    return si == t.ownSeat ? t.ownId : "seat" + std::to_string(si);
}

Json Ui(const TableFacts& t, int si) {
    const LocalSeat* info = SeatInfo(t.seats, si);
    return {{"_id", IdFor(t, si)}, {"un", info ? info->name : ""}, {"pp", ""}};
}

std::string Score(const TableFacts& t, int si) {
    const rules::Seat* s = t.match.seat(si);
    return std::to_string(s ? t.match.scoreOf(*s) : 0);
}

// Every seat in seat order; empty objects for free seats and seats that left.
template <typename Build>
Json BySeat(const TableFacts& t, Build build) {
    Json out = Json::array();
    for (int si = 0; si < 4; ++si) {
        const rules::Seat* s = t.match.seat(si);
        out.push_back(s && !s->left ? build(*s) : Json::object());
    }
    return out;
}

Json PlayerEntry(const TableFacts& t, const rules::Seat& s) {
    return {{"si", s.si},
            {"uid", IdFor(t, s.si)},
            {"token", kColours[s.si]},
            {"score", Score(t, s.si)},
            {"ui", Ui(t, s.si)},
            {"timeOutCount", s.timeOutCount}};
}

Json SeatEntry(const TableFacts& t, const rules::Seat& s) {
    const Powers& p = t.powers[static_cast<size_t>(s.si)];
    return {{"si", s.si},
            {"score", Score(t, s.si)},
            {kPowerKeys[0], p[0]},
            {kPowerKeys[1], p[1]},
            {kPowerKeys[2], p[2]},
            {kPowerKeys[3], p[3]},
            {"timeOutCount", s.timeOutCount},
            {"currentTokenPosition", s.tokens}};
}

}  // namespace

const LocalSeat* SeatInfo(const std::vector<LocalSeat>& seats, int si) {
    for (const LocalSeat& s : seats)
        if (s.si == si) return &s;
    return nullptr;
}

Json GtiData(const TableFacts& t) {
    Json players = BySeat(t, [&](const rules::Seat& s) {
        return Json{{"uid", IdFor(t, s.si)}, {"si", s.si}, {"token", kColours[s.si]}};
    });
    return {{"gameType", "normal"}, {"_id", t.tableId},   {"maxSeat", t.match.maxSeat()},
            {"entryFee", 0},        {"players", players}, {"si", t.ownSeat},
            {"uid", t.ownId},       {"quick", t.quick}};
}

Json TadData(const TableFacts& t) {
    return {{"gameType", "normal"},
            {"entryFee", 0},
            {"_id", t.tableId},
            {"winScore", std::to_string(t.match.settings().winScore)},
            {"maxSeat", t.match.maxSeat()},
            {"players", BySeat(t, [&](const rules::Seat& s) { return PlayerEntry(t, s); })},
            {"tableStatus", "running"},
            {"adminID", ""},
            {"quick", t.quick}};
}

Json UtsData(const TableFacts& t, int tt) {
    return {{"si", t.match.turn() ? t.match.turn()->seat : -1},
            {"IsTtsix", false},
            {"tt", tt},
            {"diceValue", t.match.lastDice()},
            {"tb_data", BySeat(t, [&](const rules::Seat& s) { return SeatEntry(t, s); })}};
}

Json EventData(const TableFacts& t, const rules::MatchEvent& e, std::string& en) {
    using K = rules::MatchEvent::Kind;
    switch (e.kind) {
        case K::Roll:
            en = "RC";
            return {{"si", e.si}, {"ak_si", e.si}, {"diceValue", e.dice}};
        case K::Move:
            en = "MUK";
            return {{"si", e.si},
                    {"kukari", e.token},
                    {"diceValue", e.dice},
                    {"score", std::to_string(e.score)}};
        case K::Kill:
            en = "KUK";
            return {{"si", e.si}, {"kukari", e.token}, {"score", std::to_string(e.score)}};
        case K::TimeOut:
            en = "TUT";
            return {{"si", e.si}, {"timeOutCount", e.timeOutCount}};
        case K::Left: {
            en = "LT";
            Json lt = {{"si", e.si}};
            if (e.timedOut) lt["LFMM"] = true;
            return lt;
        }
        case K::Result: {
            en = "WD";
            Json players = Json::array();
            int rank = 1;
            for (int si : e.ranking)
                players.push_back({{"si", si},
                                   {"rank", rank++},
                                   {"score", Score(t, si)},
                                   {"prize", "0"},
                                   {"ui", Ui(t, si)}});
            return {{"tbid", t.tableId}, {"players", players}};
        }
        case K::TurnStart:
        case K::Abandoned:
            break;
    }
    en.clear();
    return Json::object();
}

Json RejoinData(const TableFacts& t, bool fromPlay, int turnSeat, int secondsLeft, int tt) {
    Json data = {{"fromPlay", fromPlay}};
    const Json tad = TadData(t);
    for (const auto& [k, v] : tad.items()) data[k] = v;
    data["si"] = t.ownSeat;
    data["uid"] = t.ownId;
    data["turn"] = turnSeat;
    data["uldv"] = t.match.lastDice();
    data["Timer"] = secondsLeft;
    data["tt"] = tt;
    Json left = Json::array();
    for (int si : t.match.leaveOrder()) left.push_back({{"si", si}});
    data["leave_players"] = left;
    const auto& turn = t.match.turn();
    data["players"] = BySeat(t, [&](const rules::Seat& s) {
        Json entry = PlayerEntry(t, s);
        const Json seat = SeatEntry(t, s);
        for (const auto& [k, v] : seat.items()) entry[k] = v;
        const bool rolled =
            turn && turn->seat == s.si && turn->stage == rules::Stage::Move && turnSeat == s.si;
        entry["playerStatus"] = rolled ? "RD" : "";
        return entry;
    });
    for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
        data[w] = {{"bonus", 0}, {"winning", 0}};
    return data;
}

}  // namespace client::local
