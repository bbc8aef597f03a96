/*
 * Reads a rejoin payload into a RejoinSnapshot and writes one back. DecodeRejoinSnapshot reads
 * "fromPlay" first, and that flag then decides which keys DecodeState asks for; a failed read
 * inside DecodeState is kept in the state's Field instead of reaching the caller. EncodeData
 * retraces the path, laying the table's snapshot down first for a full rejoin and letting PutState
 * add or replace keys on top. Keys that are optional when read are written only when they hold a
 * value.
 */
#include "client/net/messages/rejoin.h"

#include <fmt/format.h>

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/messages/record_encode.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

using table_events::ArrayField;
using table_events::DiceValue;
using table_events::IsSeatEntry;
using table_events::kSeats;
using table_events::SeatValue;
using table_events::TurnSecondsValue;

namespace {

RejoinPlayer DecodeRejoinPlayer(const Json& entry, bool running) {
    RejoinPlayer p;
    // The snapshot's player entry, in the order the rejoin reads it: name before picture.
    p.player.si = SeatValue(entry, "si");
    p.player.score = ServerText(entry, "score");
    const Json& ui = ServerField(entry, "ui");
    p.player.name = ServerText(ui, "un");
    p.player.picture = ServerText(ui, "pp");
    // A count that reads as "-1" is not stored, so the player keeps the field's default.
    if (ServerText(entry, "timeOutCount") != "-1")
        p.player.timeOutCount = ServerInt(entry, "timeOutCount");
    if (running)
        for (const Json& v : ArrayField(entry, "currentTokenPosition"))
            p.tokenPositions.push_back(ServerInt(v));
    // Failures are held in the Fields here, since only the user's own seat must have these;
    // DecodeState forces that seat's with get().
    p.powers = TryRead([&] { return DecodePowerCounts(entry); });
    p.playerStatus = TryRead([&] { return ServerText(entry, "playerStatus"); });
    return p;
}

RejoinState DecodeState(const Json& data, bool fromPlay) {
    RejoinState r;
    r.tableStatus = ServerText(data, "tableStatus");
    ServerText(data, "gameType");
    r.id = ServerText(data, "_id");
    if (!fromPlay) {
        r.maxSeat = ServerInt(data, "maxSeat");
        r.si = SeatValue(data, "si");
        // These three are read and not kept; a read that throws still fails the whole state.
        ServerText(data, "uid");
        ServerInt(data, "entryFee");
        ServerText(data, "winScore");
        if (HasServerField(data, "link")) r.link = ServerText(data, "link");
        if (HasServerField(data, "code")) r.code = ServerText(data, "code");
    } else {
        static const char* const kRanks[4] = {"firstWinner", "secondWinner", "thirdWinner",
                                              "fourthWinner"};
        // Here every rank is read without a check for its presence, unlike in DecodeRankPrizes;
        // "bonus" 10 and "winning" 50 give 60.
        for (size_t i = 0; i < 4; ++i) {
            const Json& w = ServerField(data, kRanks[i]);
            r.prizeSums[i] = ServerDouble(w, "bonus") + ServerDouble(w, "winning");
        }
    }
    if (HasServerField(data, "turn")) {
        const int32_t turn = ServerInt(data, "turn");
        // -1 to 3 pass; 4 throws, and the TryRead in DecodeRejoinSnapshot turns that into a failed
        // state.
        if (turn < -1 || turn >= kSeats)
            throw ServerValueError(fmt::format("\"turn\" {} is outside -1..{}", turn, kSeats - 1));
        r.turn = turn;
    }
    if (HasServerField(data, "uldv")) r.lastDice = DiceValue(data, "uldv", true);
    r.turnSeconds = TurnSecondsValue(data, "tt");
    r.timer = ServerInt(data, "Timer");
    for (const Json& leaver : ArrayField(data, "leave_players"))
        r.leavers.push_back(SeatValue(leaver, "si"));
    const bool running = !r.tableStatus.empty();
    for (const Json& entry : ArrayField(data, "players")) {
        if (!IsSeatEntry(entry)) continue;
        RejoinPlayer p = DecodeRejoinPlayer(entry, running);
        // The full rejoin seats the user at "si": that seat's counts and state must read.
        if (!fromPlay && p.player.si == r.si) {
            // The values are dropped: get() is called for its throw on a field that did not read,
            // which fails the state.
            p.powers.get();
            p.playerStatus.get();
        }
        r.players.push_back(std::move(p));
    }
    if (!fromPlay) r.table = DecodeTableSnapshot(data);
    r.prizes = DecodeRankPrizes(data);
    // A bad sequence stays in its own Field and leaves the rest of the state usable.
    r.sequence = TryRead([&] { return DecodeNumberSequence(data); });
    return r;
}

}  // namespace

RejoinSnapshot DecodeRejoinSnapshot(const Json& data) {
    RejoinSnapshot r;
    r.fromPlay = ServerFlag(data, "fromPlay");
    r.gameType = ServerText(data, "gameType");
    if (HasServerField(data, "uid")) r.uid = ServerText(data, "uid");
    r.state = TryRead([&] { return DecodeState(data, r.fromPlay); });
    return r;
}

namespace {

Json EncodeRejoinPlayer(const RejoinPlayer& p) {
    Json out = EncodeSnapshotPlayer(p.player);
    out["currentTokenPosition"] = p.tokenPositions;
    if (p.powers.ok()) PutPowerCounts(out, *p.powers);
    if (p.playerStatus.ok()) out["playerStatus"] = *p.playerStatus;
    return out;
}

void PutState(Json& out, const RejoinState& r, bool fromPlay) {
    out["tableStatus"] = r.tableStatus;
    out["_id"] = r.id;
    if (!fromPlay) {
        out["maxSeat"] = r.maxSeat;
        out["si"] = r.si;
        if (r.link) out["link"] = *r.link;
        if (r.code) out["code"] = *r.code;
    }
    PutRankPrizes(out, r.prizes);
    if (fromPlay) {
        // The on-screen rejoin needs every rank; one without its texts carries its sum.
        static const char* const kRanks[4] = {"firstWinner", "secondWinner", "thirdWinner",
                                              "fourthWinner"};
        // A missing rank with a sum of 60 goes out as "winning" 60 and "bonus" 0, which
        // DecodeState adds up to 60 again.
        for (size_t i = 0; i < 4; ++i)
            if (!r.prizes[i]) out[kRanks[i]] = Json{{"winning", r.prizeSums[i]}, {"bonus", 0}};
    }
    if (r.turn) out["turn"] = *r.turn;
    if (r.lastDice) out["uldv"] = *r.lastDice;
    out["tt"] = r.turnSeconds;
    out["Timer"] = r.timer;
    // Seats 1 and 3 become [{"si":1},{"si":3}]; with no leavers the key still holds an empty
    // array.
    Json leavers = Json::array();
    for (int32_t si : r.leavers) leavers.push_back(Json{{"si", si}});
    out["leave_players"] = std::move(leavers);
    Json players = Json::array();
    for (const RejoinPlayer& p : r.players) players.push_back(EncodeRejoinPlayer(p));
    // Replaces any "players" already put there by the table's snapshot, so the entries with tokens
    // and powers are the ones kept.
    out["players"] = std::move(players);
    if (r.sequence.ok()) PutNumberSequence(out, *r.sequence);
}

}  // namespace

// The full rejoin is the table's snapshot too: its keys first, then the rejoin's own (its
// players are the snapshot's, with their tokens and powers). The prize sums of the on-screen
// rejoin follow from the ranks' texts.
Json EncodeData(const RejoinSnapshot& r) {
    Json out = Json::object();
    // This assigns the whole object, so it must come before the keys below or it would wipe them.
    if (r.state.ok() && !r.fromPlay) out = EncodeData(r.state->table);
    out["fromPlay"] = r.fromPlay;
    out["gameType"] = r.gameType;
    if (r.uid) out["uid"] = *r.uid;
    if (r.state.ok()) PutState(out, *r.state, r.fromPlay);
    return out;
}

}  // namespace client::messages
