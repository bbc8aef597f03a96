#include "client/net/messages/table_join.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/table_event_values.h"

namespace client::messages {

using table_events::ArrayField;
using table_events::IsSeatEntry;
using table_events::SeatValue;

SnapshotPlayer DecodeSnapshotPlayer(const Json& entry) {
    SnapshotPlayer p;
    p.si = SeatValue(entry, "si");
    p.score = ServerText(entry, "score");
    const Json& ui = ServerField(entry, "ui");
    p.picture = ServerText(ui, "pp");
    p.name = ServerText(ui, "un");
    if (ServerText(entry, "timeOutCount") != "-1")
        p.timeOutCount = ServerInt(entry, "timeOutCount");
    return p;
}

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
    t.gameType = ServerText(data, "gameType");
    t.entryFee = ServerInt(data, "entryFee");
    t.id = ServerText(data, "_id");
    t.winScore = ServerText(data, "winScore");
    t.maxSeat = ServerText(data, "maxSeat");
    for (const Json& entry : ArrayField(data, "players"))
        if (IsSeatEntry(entry)) t.players.push_back(DecodeSnapshotPlayer(entry));
    t.tableStatus = ServerText(data, "tableStatus");
    if (HasServerField(data, "adminID")) t.adminID = ServerText(data, "adminID");
    t.sequence = TryRead([&] { return DecodeNumberSequence(data); });
    return t;
}

TableInfo DecodeTableInfo(const Json& data) {
    TableInfo t;
    t.gameType = ServerText(data, "gameType");
    t.id = ServerText(data, "_id");
    if (HasServerField(data, "link")) t.link = ServerText(data, "link");
    if (HasServerField(data, "code")) t.code = ServerText(data, "code");
    t.maxSeat = ServerInt(data, "maxSeat");
    t.si = SeatValue(data, "si");
    if (HasServerField(data, "entryFee")) t.entryFee = ServerInt(data, "entryFee");
    t.uid = ServerText(data, "uid");
    if (HasServerField(data, "players"))
        for (const Json& p : ArrayField(data, "players")) t.seated += !p.empty();
    t.snapshot = TryRead([&] { return DecodeTableSnapshot(data); });
    return t;
}

PlayerJoined DecodePlayerJoined(const Json& data) {
    PlayerJoined j;
    j.id = ServerText(data, "_id");
    j.si = SeatValue(data, "si");
    j.ap = ServerInt(data, "ap");
    j.score = ServerText(data, "score");
    j.picture = ServerText(data, "pp");
    if (HasServerField(data, "un")) j.name = ServerText(data, "un");
    j.timeOutCount = ServerInt(data, "timeOutCount");
    return j;
}

}  // namespace client::messages
