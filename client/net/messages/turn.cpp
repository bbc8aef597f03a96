#include "client/net/messages/turn.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

using table_events::ArrayField;
using table_events::DiceValue;
using table_events::IsSeatEntry;
using table_events::SeatValue;
using table_events::TokenIndexValue;
using table_events::TurnSecondsValue;

namespace {

SeatState DecodeSeatState(const Json& entry) {
    SeatState s;
    s.si = SeatValue(entry, "si");
    s.score = ServerText(entry, "score");
    s.powers = DecodePowerCounts(entry);
    if (ServerText(entry, "timeOutCount") != "-1")
        s.timeOutCount = ServerInt(entry, "timeOutCount");
    for (const Json& v : ArrayField(entry, "currentTokenPosition"))
        s.tokenPositions.push_back(ServerInt(v));
    return s;
}

}  // namespace

PowerCounts DecodePowerCounts(const Json& obj) {
    PowerCounts p;
    p.even = ServerInt(obj, "evenPower");
    p.odd = ServerInt(obj, "oddPower");
    p.high = ServerInt(obj, "highPower");
    p.low = ServerInt(obj, "lowPower");
    return p;
}

TurnStart DecodeTurnStart(const Json& data) {
    TurnStart t;
    t.si = SeatValue(data, "si");
    if (HasServerField(data, "IsTtsix")) t.thirdSix = ServerFlag(data, "IsTtsix");
    t.turnSeconds = TurnSecondsValue(data, "tt");
    t.diceValue = DiceValue(data, "diceValue", true);
    if (HasServerField(data, "sequenceIndex")) t.sequenceIndex = ServerInt(data, "sequenceIndex");
    for (const Json& entry : ArrayField(data, "tb_data"))
        if (IsSeatEntry(entry)) t.seats.push_back(DecodeSeatState(entry));
    return t;
}

RollResult DecodeRollResult(const Json& data) {
    RollResult r;
    r.diceValue = DiceValue(data, "diceValue");
    r.activeSeat = SeatValue(data, "ak_si");
    r.si = SeatValue(data, "si");
    return r;
}

MoveToken DecodeMoveToken(const Json& data) {
    MoveToken m;
    m.diceValue = DiceValue(data, "diceValue");
    m.si = SeatValue(data, "si");
    m.token = TokenIndexValue(data, "kukari");
    m.score = ServerText(data, "score");
    return m;
}

KillToken DecodeKillToken(const Json& data) {
    KillToken k;
    k.token = TokenIndexValue(data, "kukari");
    k.si = SeatValue(data, "si");
    k.score = ServerText(data, "score");
    return k;
}

TurnTimeOut DecodeTurnTimeOut(const Json& data) {
    TurnTimeOut t;
    t.si = ServerInt(data, "si");
    t.timeOutCount = ServerInt(data, "timeOutCount");
    return t;
}

PlayerLeft DecodePlayerLeft(const Json& data) {
    PlayerLeft l;
    l.si = ServerInt(data, "si");
    l.removed = HasServerField(data, "LFMM");
    return l;
}

PowerEmpty DecodePowerEmpty(const Json& data) {
    PowerEmpty p;
    p.si = ServerInt(data, "si");
    p.msg = TryRead([&] { return ServerMessageText(data, "msg"); });
    return p;
}

}  // namespace client::messages
