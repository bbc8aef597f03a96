/*
 * Copies the dice keys of incoming messages into a DiceLedger and turns the result message into a
 * dice_proof::Reveal. A table message hands over its commitment first, then its seeds, then, on a
 * rejoin, the last roll; "RC" and "UTS" rolls count only while the ledger holds a commitment. The
 * small readers throw on a malformed value, and Record and DecodeReveal catch that, so a bad key
 * costs a log line and not the message.
 */
#include "client/net/dice_events.h"

#include <stdexcept>

#include "client/net/table_event_values.h"
#include "engine/log.h"

namespace client::dice_events {

namespace {

using table_events::ArrayField;
using table_events::SeatValue;

std::string Commitment(const Json& data) {
    if (!data.contains("diceCommit")) return "";
    const Json& c = data["diceCommit"];
    if (!c.is_string()) throw std::runtime_error("\"diceCommit\" is not a text");
    return c.get<std::string>();
}

void RecordSeeds(const Json& data, DiceLedger& ledger) {
    if (!data.contains("diceSeeds")) return;
    const Json& list = ArrayField(data, "diceSeeds");
    if (list.size() != 4) throw std::runtime_error("\"diceSeeds\" does not have four entries");
    // Gathered locally first, so the ledger gets all four seeds or none.
    std::array<std::string, 4> seeds;
    for (size_t i = 0; i < 4; ++i) {
        if (!list[i].is_string()) throw std::runtime_error("a seat's dice seed is not a text");
        seeds[i] = list[i].get<std::string>();
    }
    ledger.OnSeeds(seeds);
}

// A numbered roll: "rn" with its value under `valueKey`; -1 (no roll yet) records nothing.
void RecordRoll(const Json& data, const char* valueKey, int32_t seat, DiceLedger& ledger) {
    if (!data.contains("rn")) return;
    const int32_t n = ServerInt(data, "rn");
    if (n < 0) return;
    const int32_t value = ServerInt(data, valueKey);
    ledger.OnRoll(n, seat, value);
}

}  // namespace

void Record(const std::string& en, const Json& data, DiceLedger& ledger) {
    try {
        if (en == "GTI" || en == "TAD" || en == "RJT_GTI") {
            const std::string commit = Commitment(data);
            // No commitment means nothing to check against, so the seeds and the roll of this
            // message are passed over too.
            if (commit.empty()) return;
            // Without "si" the seat the ledger already holds is kept.
            const int32_t seat = data.contains("si") ? SeatValue(data, "si") : ledger.ownSeat;
            ledger.OnTable(ServerText(data, "_id"), commit, seat, en == "RJT_GTI");
            // Runs after OnTable: if the seeds do not read, the table and its commitment have
            // already been handed over and stay.
            RecordSeeds(data, ledger);
            if (en == "RJT_GTI") RecordRoll(data, "uldv", -1, ledger);
        } else if (en == "RC") {
            if (ledger.commitment.empty()) return;
            // The seat is read before RecordRoll looks for "rn", so it must be readable even in an
            // unnumbered roll.
            RecordRoll(data, "diceValue", SeatValue(data, "si"), ledger);
        } else if (en == "UTS") {
            if (ledger.commitment.empty()) return;
            // Seat -1 stands for a roll recorded without naming who made it.
            RecordRoll(data, "diceValue", -1, ledger);
        }
    } catch (const std::exception& e) {
        engine::log::Error("dice record {} : {}", en, e.what());
    }
}

std::optional<dice_proof::Reveal> DecodeReveal(const Json& wd) {
    // An absent reveal gives nullopt, while one that is present but malformed gives a Reveal with
    // its error set; callers must keep the two apart.
    if (!wd.is_object() || !wd.contains("diceReveal")) return std::nullopt;
    try {
        const Json& r = ServerField(wd, "diceReveal");
        dice_proof::Reveal reveal;
        reveal.tableId = ServerText(wd, "tbid");
        reveal.secret = ServerText(r, "secret");
        for (const Json& si : ArrayField(r, "bots")) reveal.bots.push_back(ServerInt(si));
        // One unreadable entry throws away the whole log, since a partly read log must not pass
        // for a complete one.
        for (const Json& e : ArrayField(r, "log")) {
            dice_proof::LogEntry entry;
            entry.n = ServerInt(e, "n");
            entry.seat = ServerInt(e, "si");
            entry.rollType = ServerText(e, "rollType");
            entry.value = ServerInt(e, "diceValue");
            entry.derived = ServerFlag(e, "derived");
            reveal.log.push_back(entry);
        }
        return reveal;
    } catch (const std::exception& e) {
        // A reveal that does not read proves nothing: the check fails rather than stays silent.
        engine::log::Error("dice reveal : {}", e.what());
        dice_proof::Reveal broken;
        // Checked by hand because a throwing reader here, inside the handler, would escape to the
        // caller.
        broken.tableId =
            wd.contains("tbid") && wd["tbid"].is_string() ? wd["tbid"].get<std::string>() : "";
        broken.error = e.what();
        return broken;
    }
}

std::array<std::string, 4> NamesBySeat(const Json& wd) {
    std::array<std::string, 4> names;
    if (!wd.is_object() || !wd.contains("players") || !wd["players"].is_array()) return names;
    // The try sits inside the loop, so a bad entry loses only its own name and the other seats are
    // still filled.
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
