/*
 * Copies the dice-related keys of a server message into a fresh JSON entry for the game record,
 * and pulls out the few values the client itself acts on. ReadDiceKeys picks a branch by event
 * name, the Pick functions choose the keys for the larger messages, and the small helpers copy one
 * key each, skipping an absent one. Where a helper converts, a value that fails is copied raw, so
 * one bad key does not lose the rest of the entry.
 */
#include "client/net/messages/dice_keys.h"

#include <cctype>
#include <exception>

#include "client/net/messages/field_read.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

namespace {

constexpr const char* kPowerKeys[4] = {"evenPower", "oddPower", "highPower", "lowPower"};

// The record keeps values as the check reads them: numbers as integers and texts as texts (a
// value may arrive as a JSON number or a string holding one). A value that does not convert is
// kept as it came, and the check fails on it.
void Int(Json& out, const Json& data, const char* key) {
    // An absent key leaves nothing in out, so the entry still tells a key that was not sent from
    // one that did not convert.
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

// Copies without converting, so the entry holds the value with the JSON type it arrived in,
// whatever its shape.
void Raw(Json& out, const Json& data, const char* key) {
    if (HasServerField(data, key)) out[key] = data[key];
}

// Converts item by item: the list 3, "5", "x" is kept as 3, 5, "x", so a bad item changes neither
// its neighbours nor their positions. A value that is not a list goes in whole.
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
    // Unlike in Ints, a value that is not a list is dropped here.
    if (!HasServerField(data, key) || !data[key].is_array()) return;
    Json seats = Json::array();
    for (const Json& e : data[key]) {
        // An entry that is not an object still gives an empty seat, so the output keeps the length
        // and order of the list.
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
    // "TAD" is treated as having no seat of this client, both here and for ownSeat in
    // ReadDiceKeys; the two tests must agree.
    if (en != "TAD") Int(d, data, "si");
    Text(d, data, "gameType");
    if (en == "RJT_GTI") Int(d, data, "turn");
    Text(d, data, "diceCommit");
    Int(d, data, "diceProtocol");
    Raw(d, data, "diceSeedHashes");
    Raw(d, data, "diceSeeds");
    Ints(d, data, "diceWithheld");
    // These keys are taken from a rejoin alone; for the other two events they stay out of the
    // entry even if the server sends them.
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

// Cuts each player down to "si" and the "un" inside "ui"; other player keys do not reach the
// record. A player that is not an object becomes an empty one, which keeps the list's length.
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

// A value that is not a string gives "", so each seat keeps its place in seedHashes. The cast to
// unsigned char is needed because std::tolower is undefined for a negative char.
std::string LowerText(const Json& v) {
    if (!v.is_string()) return "";
    std::string s = v.get<std::string>();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DiceKeys ReadDiceKeys(const std::string& en, const Json& data) {
    DiceKeys k;
    if (!data.is_object()) return k;
    const bool table = en == "GTI" || en == "TAD" || en == "RJT_GTI";
    const char* idKey = table ? "_id" : "tbid";
    k.hasTableId = HasServerField(data, idKey);
    // This read is not wrapped, so an exception from it leaves ReadDiceKeys, while the copy of the
    // same id made by Text falls back to the raw value.
    if (k.hasTableId) k.tableId = ServerText(data, idKey);
    if (table) {
        k.kind = DiceKeys::Kind::Table;
        // Three results are possible: a seat, an ok Field holding nullopt (for "TAD" or without
        // "si"), or a failed Field with the reason. A caller has to test both layers.
        k.ownSeat = TryRead([&]() -> std::optional<int32_t> {
            if (en == "TAD" || !HasServerField(data, "si")) return std::nullopt;
            return table_events::SeatValue(data, "si");
        });
        k.commit = HasServerField(data, "diceCommit");
        k.entry = PickTable(en, data);
    } else if (en == "DSC") {
        k.kind = DiceKeys::Kind::Commits;
        Text(k.entry, data, "tbid");
        Raw(k.entry, data, "diceSeedHashes");
    } else if (en == "UTS") {
        k.kind = DiceKeys::Kind::Turn;
        k.entry = PickTurnStart(data);
    } else if (en == "RC") {
        k.kind = DiceKeys::Kind::Turn;
        Int(k.entry, data, "si");
        Int(k.entry, data, "diceValue");
        Int(k.entry, data, "rn");
    } else if (en == "POWEREMPTY") {
        k.kind = DiceKeys::Kind::Turn;
        Int(k.entry, data, "si");
    } else if (en == "WD") {
        k.kind = DiceKeys::Kind::Result;
        k.entry = PickResult(data);
    } else {
        // An event not listed above leaves with Kind::None and an empty entry, though tableId may
        // already be set from "tbid".
        return k;
    }
    if (HasServerField(data, "diceProtocol")) {
        try {
            // The assignment happens only after ServerInt has returned, so a failed read leaves
            // the default of 1 in place.
            k.protocol = ServerInt(data, "diceProtocol");
        } catch (const std::exception&) {
        }
    }
    // Hashes without seeds mean the commitments are out and the seeds are not. Once "diceSeeds" is
    // present too, this is false and seedHashes stays empty. The test runs for every event that
    // got a kind above.
    k.revealNow = HasServerField(data, "diceSeedHashes") && !HasServerField(data, "diceSeeds") &&
                  data["diceSeedHashes"].is_array();
    if (k.revealNow)
        for (const Json& h : data["diceSeedHashes"]) k.seedHashes.push_back(LowerText(h));
    return k;
}

}  // namespace client::messages
