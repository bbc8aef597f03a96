#include "client/net/dice_events.h"

#include <exception>

#include "client/core/dice_record.h"
#include "client/net/local_route.h"
#include "client/net/table_event_values.h"
#include "engine/log.h"

namespace client::dice_events {

namespace {

using table_events::SeatValue;

constexpr const char* kPowerKeys[4] = {"evenPower", "oddPower", "highPower", "lowPower"};

// The record keeps values as the check reads them: numbers as integers and texts as texts (a
// value may arrive as a JSON number or a string holding one). A value that does not convert is
// kept as it came, and the check fails on it.
void Int(Json& out, const Json& data, const char* key) {
    if (!HasServerField(data, key)) return;
    try {
        out[key] = ServerInt(data, key);
    } catch (const std::exception&) {
        out[key] = data[key];
    }
}

void Text(Json& out, const Json& data, const char* key) {
    if (!HasServerField(data, key)) return;
    try {
        out[key] = ServerText(data, key);
    } catch (const std::exception&) {
        out[key] = data[key];
    }
}

void Raw(Json& out, const Json& data, const char* key) {
    if (HasServerField(data, key)) out[key] = data[key];
}

void Ints(Json& out, const Json& data, const char* key) {
    if (!HasServerField(data, key)) return;
    const Json& list = data[key];
    if (!list.is_array()) {
        out[key] = list;
        return;
    }
    Json values = Json::array();
    for (const Json& v : list) {
        try {
            values.push_back(ServerInt(v));
        } catch (const std::exception&) {
            values.push_back(v);
        }
    }
    out[key] = std::move(values);
}

// Each seat's power counts (and what it bought during the game) of "tb_data" or "players".
void Powers(Json& out, const Json& data, const char* key) {
    if (!HasServerField(data, key) || !data[key].is_array()) return;
    Json seats = Json::array();
    for (const Json& e : data[key]) {
        Json seat = Json::object();
        if (e.is_object()) {
            Int(seat, e, "si");
            for (const char* k : kPowerKeys) Int(seat, e, k);
            if (HasServerField(e, "powersBought") && e["powersBought"].is_object()) {
                Json bought = Json::object();
                for (const char* k : kPowerKeys) Int(bought, e["powersBought"], k);
                seat["powersBought"] = std::move(bought);
            }
        }
        seats.push_back(std::move(seat));
    }
    out[key] = std::move(seats);
}

// The table messages' dice keys (and what the check needs around them).
Json PickTable(const std::string& en, const Json& data) {
    Json d = Json::object();
    Text(d, data, "_id");
    if (en != "TAD") Int(d, data, "si");
    Text(d, data, "gameType");
    if (en == "RJT_GTI") Int(d, data, "turn");
    Text(d, data, "diceCommit");
    Int(d, data, "diceProtocol");
    Raw(d, data, "diceSeedHashes");
    Raw(d, data, "diceSeeds");
    Ints(d, data, "diceWithheld");
    if (en == "RJT_GTI") {
        Int(d, data, "rn");
        Int(d, data, "uldv");
        Int(d, data, "drawnRn");
        Int(d, data, "drawnValue");
    }
    Ints(d, data, "numberSequence");
    Int(d, data, "sequenceIndex");
    if (en == "RJT_GTI") Powers(d, data, "players");
    return d;
}

Json PickTurnStart(const Json& data) {
    Json d = Json::object();
    Int(d, data, "si");
    Int(d, data, "diceValue");
    Int(d, data, "rn");
    Int(d, data, "drawnRn");
    Int(d, data, "drawnValue");
    Int(d, data, "sequenceIndex");
    Powers(d, data, "tb_data");
    return d;
}

Json PickResult(const Json& data) {
    Json d = Json::object();
    Text(d, data, "tbid");
    Raw(d, data, "diceReveal");
    Raw(d, data, "sequenceReveal");
    if (HasServerField(data, "players") && data["players"].is_array()) {
        Json players = Json::array();
        for (const Json& p : data["players"]) {
            Json entry = Json::object();
            if (p.is_object()) {
                Int(entry, p, "si");
                if (HasServerField(p, "ui") && p["ui"].is_object()) {
                    Json ui = Json::object();
                    Text(ui, p["ui"], "un");
                    entry["ui"] = std::move(ui);
                }
            }
            players.push_back(std::move(entry));
        }
        d["players"] = std::move(players);
    }
    return d;
}

std::string LowerText(const Json& v) {
    if (!v.is_string()) return "";
    std::string s = v.get<std::string>();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What the dice ask for after a table message: this client's commitment once the table has shown
// its own and asks for it; this client's seed once every seat's commitment is shown, its own
// among them, and the seeds are not fixed yet.
std::vector<SeedRequest> Answers(const Json& data, DiceLedger& ledger) {
    std::vector<SeedRequest> out;
    if (!ledger.commitSeen) return out;
    int32_t protocol = 1;
    if (HasServerField(data, "diceProtocol")) {
        try {
            protocol = ServerInt(data, "diceProtocol");
        } catch (const std::exception&) {
        }
    }
    if (protocol >= 2 && !ledger.hashSent) {
        ledger.EnsureSeed();
        out.push_back({SeedRequest::Kind::Commit, ledger.tableId, ledger.OwnHash()});
    }
    const bool revealNow = HasServerField(data, "diceSeedHashes") &&
                           !HasServerField(data, "diceSeeds") && data["diceSeedHashes"].is_array();
    if (!revealNow || !ledger.hashSent || ledger.seedSent || ledger.ownSeed.empty()) return out;
    const Json& hashes = data["diceSeedHashes"];
    if (ledger.ownSeat < 0 || size_t(ledger.ownSeat) >= hashes.size()) return out;
    if (LowerText(hashes[size_t(ledger.ownSeat)]) == ledger.OwnHash())
        out.push_back({SeedRequest::Kind::Reveal, ledger.tableId, ledger.ownSeed});
    return out;
}

bool OfRecord(const Json& data, const char* key, const DiceLedger& ledger) {
    try {
        return ledger.active() && HasServerField(data, key) &&
               ServerText(data, key) == ledger.tableId;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::vector<SeedRequest> Record(const std::string& en, const Json& data, DiceLedger& ledger) {
    if (LocalRouteActive() || !data.is_object()) return {};
    try {
        if (en == "GTI" || en == "TAD" || en == "RJT_GTI") {
            if (!HasServerField(data, "_id")) return {};
            ledger.Begin(ServerText(data, "_id"), en == "RJT_GTI");
            if (en != "TAD" && HasServerField(data, "si")) ledger.ownSeat = SeatValue(data, "si");
            if (HasServerField(data, "diceCommit")) ledger.commitSeen = true;
            ledger.Append(dice_record::In(en, PickTable(en, data)));
            return Answers(data, ledger);
        }
        if (en == "DSC") {
            if (!OfRecord(data, "tbid", ledger)) return {};
            Json d = Json::object();
            Text(d, data, "tbid");
            Raw(d, data, "diceSeedHashes");
            ledger.Append(dice_record::In(en, std::move(d)));
            return Answers(data, ledger);
        }
        if (!ledger.active()) return {};
        if (en == "UTS") {
            ledger.Append(dice_record::In(en, PickTurnStart(data)));
        } else if (en == "RC") {
            Json d = Json::object();
            Int(d, data, "si");
            Int(d, data, "diceValue");
            Int(d, data, "rn");
            ledger.Append(dice_record::In(en, std::move(d)));
        } else if (en == "POWEREMPTY") {
            Json d = Json::object();
            Int(d, data, "si");
            ledger.Append(dice_record::In(en, std::move(d)));
        } else if (en == "WD" && OfRecord(data, "tbid", ledger)) {
            ledger.Append(dice_record::In(en, PickResult(data)));
            ledger.finished = true;
        }
    } catch (const std::exception& e) {
        engine::log::Error("dice record {} : {}", en, e.what());
    }
    return {};
}

void RecordSent(const Json& request, DiceLedger& ledger) {
    if (!ledger.active() || !request.is_object() || !request.contains("en") ||
        !request["en"].is_string() || !request.contains("data"))
        return;
    const std::string en = request["en"];
    const Json& data = request["data"];
    if (en == "DSH") {
        ledger.Append(dice_record::Out(en, data));
        ledger.hashSent = true;
    } else if (en == "DSR") {
        ledger.Append(dice_record::Out(en, data));
        ledger.SeedRevealed();
    } else if (en == "RC") {
        Json d = Json::object();
        Int(d, data, "si");
        Text(d, data, "rollType");
        ledger.Append(dice_record::Out(en, std::move(d)));
    }
}

void RecordDrop(DiceLedger& ledger) {
    ledger.OnDrop();
}

std::array<std::string, 4> NamesBySeat(const Json& wd) {
    std::array<std::string, 4> names;
    if (!wd.is_object() || !wd.contains("players") || !wd["players"].is_array()) return names;
    for (const Json& p : wd["players"]) {
        try {
            const int32_t si = SeatValue(p, "si");
            names[size_t(si)] = ServerText(ServerField(p, "ui"), "un");
        } catch (const std::exception&) {
            // an entry without a name keeps the seat's label
        }
    }
    return names;
}

}  // namespace client::dice_events
