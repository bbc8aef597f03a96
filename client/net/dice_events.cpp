/*
 * Feeds the dice ledger from both directions of the traffic and works out which seed requests are
 * due. An incoming message is appended to the ledger before an answer is sought, so the answer
 * sees the state that message left. The ledger's flags carry the order between calls: RecordSent
 * has to run as each request leaves, because until it sets hashSent a further table message yields
 * the same commitment again.
 */
#include "client/net/dice_events.h"

#include <exception>

#include "client/core/dice_record.h"
#include "client/net/local_route.h"
#include "client/net/messages/encode.h"
#include "engine/log.h"

namespace client::dice_events {

namespace {

using messages::DiceKeys;

// What the dice ask for after a table message: this client's commitment once the table has shown
// its own and asks for it; this client's seed once every seat's commitment is shown, its own
// among them, and the seeds are not fixed yet.
std::vector<SeedRequest> Answers(const DiceKeys& keys, DiceLedger& ledger) {
    // A commitment and a reveal don't come out of one call for a fresh seed: hashSent is set in
    // RecordSent, not here, so the next test still returns. Below protocol 2 no commitment is
    // asked for.
    std::vector<SeedRequest> out;
    if (!ledger.commitSeen) return out;
    if (keys.protocol >= 2 && !ledger.hashSent) {
        ledger.EnsureSeed();
        out.push_back({SeedRequest::Kind::Commit, ledger.tableId, ledger.OwnHash()});
    }
    if (!keys.revealNow || !ledger.hashSent || ledger.seedSent || ledger.ownSeed.empty())
        return out;
    // A seat outside the shown list gives no reveal: with four hashes, seat -1 or 4 stops here.
    if (ledger.ownSeat < 0 || size_t(ledger.ownSeat) >= keys.seedHashes.size()) return out;
    // The seed is given out only when the hash the table shows for this seat is the one made from
    // it; any other hash there keeps the seed back.
    if (keys.seedHashes[size_t(ledger.ownSeat)] == ledger.OwnHash())
        out.push_back({SeedRequest::Kind::Reveal, ledger.tableId, ledger.ownSeed});
    return out;
}

// A message without a table id, or with another table's, is not of this record.
bool OfRecord(const DiceKeys& keys, const DiceLedger& ledger) {
    return ledger.active() && keys.hasTableId && keys.tableId == ledger.tableId;
}

}  // namespace

std::vector<SeedRequest> Record(const std::string& en, const messages::DiceKeys& keys,
                                DiceLedger& ledger) {
    if (LocalRouteActive()) return {};
    try {
        switch (keys.kind) {
            case DiceKeys::Kind::None:
                return {};
            case DiceKeys::Kind::Table:
                if (!keys.hasTableId) return {};
                // Begin comes first so that the seat, the flag and the entry below land in the
                // record of this message's table. A message without a seat leaves the one already
                // set.
                ledger.Begin(keys.tableId, en == "RJT_GTI");
                if (*keys.ownSeat) ledger.ownSeat = **keys.ownSeat;
                if (keys.commit) ledger.commitSeen = true;
                ledger.Append(dice_record::In(en, keys.entry));
                return Answers(keys, ledger);
            case DiceKeys::Kind::Commits:
                if (!OfRecord(keys, ledger)) return {};
                ledger.Append(dice_record::In(en, keys.entry));
                return Answers(keys, ledger);
            case DiceKeys::Kind::Turn:
                if (ledger.active()) ledger.Append(dice_record::In(en, keys.entry));
                return {};
            case DiceKeys::Kind::Result:
                if (!OfRecord(keys, ledger)) return {};
                ledger.Append(dice_record::In(en, keys.entry));
                // The history handler takes its mark and table id only from a finished ledger.
                ledger.finished = true;
                return {};
        }
    } catch (const std::exception& e) {
        // A throw costs the record only: it is logged, no request is answered, and the caller
        // carries on.
        engine::log::Error("dice record {} : {}", en, e.what());
    }
    return {};
}

void RecordSent(const messages::ClientRequest& request, DiceLedger& ledger) {
    if (!ledger.active()) return;
    if (std::holds_alternative<messages::SeedHashRequest>(request)) {
        ledger.Append(dice_record::Out("DSH", messages::Encode(request)["data"]));
        ledger.hashSent = true;
    } else if (std::holds_alternative<messages::SeedRevealRequest>(request)) {
        ledger.Append(dice_record::Out("DSR", messages::Encode(request)["data"]));
        ledger.SeedRevealed();
    } else if (const auto* roll = std::get_if<messages::RollRequest>(&request)) {
        // Of a roll only the seat and the roll type are kept, while the two seed requests above
        // keep their whole encoded data.
        Json d = Json::object();
        d["si"] = roll->si;
        d["rollType"] = roll->rollType;
        ledger.Append(dice_record::Out("RC", std::move(d)));
    }
}

void RecordDrop(DiceLedger& ledger) {
    ledger.OnDrop();
}

std::array<std::string, 4> NamesBySeat(const messages::WinnerDeclared& result) {
    std::array<std::string, 4> names;
    if (!result.players.ok()) return names;
    for (const messages::ResultEntry& p : *result.players)
        if (p.si && p.seatName) names[size_t(*p.si)] = *p.seatName;
    return names;
}

}  // namespace client::dice_events
