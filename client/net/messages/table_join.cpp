/*
 * Decodes the messages about getting seated and writes the snapshot and the seat message back to
 * JSON. Values wrapped in TryRead keep their failure in their own Field, so the code that applies
 * the record can go through them in order and stop at the bad one. The seat message contains a
 * full snapshot read from the same payload, so several keys are held twice and the writer has to
 * settle which one counts.
 */
#include "client/net/messages/table_join.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/messages/record_encode.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

using table_events::ArrayField;
using table_events::IsSeatEntry;
using table_events::SeatValue;

// Strict throughout: the caller wraps the whole entry in TryRead, so one bad value fails this
// player and not the list.
SnapshotPlayer DecodeSnapshotPlayer(const Json& entry) {
    SnapshotPlayer p;
    p.si = SeatValue(entry, "si");
    p.score = ServerText(entry, "score");
    const Json& ui = ServerField(entry, "ui");
    p.picture = ServerText(ui, "pp");
    p.name = ServerText(ui, "un");
    // Compared as text first, because "-1" means no count rather than a number: "-1" leaves the
    // member empty, "2" stores 2.
    if (ServerText(entry, "timeOutCount") != "-1")
        p.timeOutCount = ServerInt(entry, "timeOutCount");
    return p;
}

// Absent keys leave their members empty, while an empty array gives a list that is present but has
// no values.
NumberSequence DecodeNumberSequence(const Json& data) {
    NumberSequence s;
    if (HasServerField(data, "numberSequence")) {
        std::vector<std::string> values;
        for (const Json& v : ArrayField(data, "numberSequence")) values.push_back(ServerText(v));
        s.values = std::move(values);
    }
    if (HasServerField(data, "sequenceIndex")) s.index = ServerInt(data, "sequenceIndex");
    return s;
}

TableSnapshot DecodeTableSnapshot(const Json& data) {
    TableSnapshot t;
    t.gameType = TryRead([&] { return ServerText(data, "gameType"); });
    t.entryFee = TryRead([&] { return ServerInt(data, "entryFee"); });
    t.id = TryRead([&] { return ServerText(data, "_id"); });
    t.winScore = TryRead([&] { return ServerText(data, "winScore"); });
    t.maxSeat = TryRead([&] { return ServerText(data, "maxSeat"); });
    // Two levels of TryRead: the outer one covers the array itself, the inner one each player. If
    // the second of three seated entries does not read, the list still has three places and only
    // the second is a failed Field.
    t.players = TryRead([&] {
        std::vector<Field<SnapshotPlayer>> players;
        for (const Json& entry : ArrayField(data, "players"))
            if (IsSeatEntry(entry))
                players.push_back(TryRead([&] { return DecodeSnapshotPlayer(entry); }));
        return players;
    });
    t.tableStatus = TryRead([&] { return ServerText(data, "tableStatus"); });
    if (HasServerField(data, "adminID")) t.adminID = ServerText(data, "adminID");
    t.sequence = TryRead([&] { return DecodeNumberSequence(data); });
    // A missing flag and one that does not read both end as false, so this value cannot stop the
    // snapshot.
    const Field<bool> quick =
        TryRead([&] { return HasServerField(data, "quick") && ServerFlag(data, "quick"); });
    t.quick = quick.ok() && *quick;
    return t;
}

TableInfo DecodeTableInfo(const Json& data) {
    TableInfo t;
    t.uid = TryRead([&] { return ServerText(data, "uid"); });
    t.gameType = TryRead([&] { return ServerText(data, "gameType"); });
    t.id = TryRead([&] { return ServerText(data, "_id"); });
    if (HasServerField(data, "link")) t.link = ServerText(data, "link");
    if (HasServerField(data, "code")) t.code = ServerText(data, "code");
    t.maxSeat = TryRead([&] { return ServerInt(data, "maxSeat"); });
    t.si = TryRead([&] { return SeatValue(data, "si"); });
    // Three outcomes stay apart: a fee, no fee sent (a good Field holding nullopt) and a fee that
    // did not read (a failed Field). The return type is spelled out because the two returns have
    // different types.
    t.entryFee = TryRead([&]() -> std::optional<int32_t> {
        if (!HasServerField(data, "entryFee")) return std::nullopt;
        return ServerInt(data, "entryFee");
    });
    t.seated = TryRead([&] {
        // Counts entries by whether they are empty, not by "si" as the snapshot does: [{"si": 0},
        // {}, {"si": 2}] gives 2. Without "players" the count is 0.
        int seated = 0;
        if (HasServerField(data, "players"))
            for (const Json& p : ArrayField(data, "players")) seated += !p.empty();
        return seated;
    });
    t.snapshot = DecodeTableSnapshot(data);
    return t;
}

// The id, seat and "ap" must read or the message fails; the score, picture and missed-turn count
// keep their failure until they are used.
PlayerJoined DecodePlayerJoined(const Json& data) {
    PlayerJoined j;
    j.id = ServerText(data, "_id");
    j.si = SeatValue(data, "si");
    j.ap = ServerInt(data, "ap");
    j.score = TryRead([&] { return ServerText(data, "score"); });
    j.picture = TryRead([&] { return ServerText(data, "pp"); });
    if (HasServerField(data, "un")) j.name = ServerText(data, "un");
    j.timeOutCount = TryRead([&] { return ServerInt(data, "timeOutCount"); });
    return j;
}

// Writes -1 for a missing count, the mark DecodeSnapshotPlayer turns back into none.
Json EncodeSnapshotPlayer(const SnapshotPlayer& p) {
    return {{"si", p.si},
            {"score", p.score},
            {"ui", {{"un", p.name}, {"pp", p.picture}}},
            {"timeOutCount", p.timeOutCount.value_or(-1)}};
}

void PutNumberSequence(Json& out, const NumberSequence& s) {
    if (s.values) out["numberSequence"] = *s.values;
    if (s.index) out["sequenceIndex"] = *s.index;
}

Json EncodeData(const TableSnapshot& s) {
    Json out = Json::object();
    if (s.gameType.ok()) out["gameType"] = *s.gameType;
    if (s.entryFee.ok()) out["entryFee"] = *s.entryFee;
    if (s.id.ok()) out["_id"] = *s.id;
    if (s.winScore.ok()) out["winScore"] = *s.winScore;
    if (s.maxSeat.ok()) out["maxSeat"] = *s.maxSeat;
    if (s.players.ok()) {
        Json players = Json::array();
        // Players that did not read are left out, so the written array can be shorter than the
        // list in the record.
        for (const Field<SnapshotPlayer>& p : *s.players)
            if (p.ok()) players.push_back(EncodeSnapshotPlayer(*p));
        out["players"] = std::move(players);
    }
    if (s.tableStatus.ok()) out["tableStatus"] = *s.tableStatus;
    if (s.adminID) out["adminID"] = *s.adminID;
    if (s.sequence.ok()) PutNumberSequence(out, *s.sequence);
    if (s.quick) out["quick"] = true;
    return out;
}

// "seated" is the count of the snapshot's players written.
Json EncodeData(const TableInfo& t) {
    // The snapshot goes first so that the values below replace its own under the shared keys.
    // "maxSeat", for one, changes from the snapshot's text to a number.
    Json out = EncodeData(t.snapshot);
    if (t.uid.ok()) out["uid"] = *t.uid;
    if (t.gameType.ok()) out["gameType"] = *t.gameType;
    if (t.id.ok()) out["_id"] = *t.id;
    if (t.link) out["link"] = *t.link;
    if (t.code) out["code"] = *t.code;
    if (t.maxSeat.ok()) out["maxSeat"] = *t.maxSeat;
    if (t.si.ok()) out["si"] = *t.si;
    // The first * opens the Field, the second the optional. With no fee in the message, the key
    // the snapshot may have written is removed, so reading the result again gives none here too.
    if (t.entryFee.ok()) {
        if (*t.entryFee)
            out["entryFee"] = **t.entryFee;
        else
            out.erase("entryFee");
    }
    return out;
}

}  // namespace client::messages
