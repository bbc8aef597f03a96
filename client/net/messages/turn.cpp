/*
 * Decodes the messages of a running turn and writes them back under the same keys. Most values are
 * strict: one that does not read throws out of the decoder, and no partly filled record is
 * returned. Optional members tell an absent key from a sent value, and the writers leave such keys
 * out again. The power counts have their own reader and writer, shared by the seats of a turn
 * start and the shop's power table.
 */
#include "client/net/messages/turn.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/messages/record_encode.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

using table_events::ArrayField;
using table_events::DiceValue;
using table_events::IsSeatEntry;
using table_events::SeatValue;
using table_events::TokenIndexValue;
using table_events::TurnSecondsValue;

namespace {

// Strict, and called without TryRead, so one bad seat fails the whole turn start.
SeatState DecodeSeatState(const Json& entry) {
    SeatState s;
    s.si = SeatValue(entry, "si");
    s.score = ServerText(entry, "score");
    s.powers = DecodePowerCounts(entry);
    // "-1" stands for no count and must not be stored as a number; the writer below puts -1 back
    // for an empty member.
    if (ServerText(entry, "timeOutCount") != "-1")
        s.timeOutCount = ServerInt(entry, "timeOutCount");
    for (const Json& v : ArrayField(entry, "currentTokenPosition"))
        s.tokenPositions.push_back(ServerInt(v));
    return s;
}

}  // namespace

// The four keys lie directly in obj, beside whatever else it holds, so a seat entry or a whole
// payload can be passed as it is.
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
    // An absent flag stays empty instead of becoming false, since false would be a value to apply.
    if (HasServerField(data, "IsTtsix")) t.thirdSix = ServerFlag(data, "IsTtsix");
    t.turnSeconds = TurnSecondsValue(data, "tt");
    // The last argument lets 0 through, for a turn that starts before any roll; the roll and move
    // decoders leave it out and so accept 1..6.
    t.diceValue = DiceValue(data, "diceValue", true);
    if (HasServerField(data, "sequenceIndex")) t.sequenceIndex = ServerInt(data, "sequenceIndex");
    // Entries without "si" are skipped, so a place in seats is not a seat number: with only seats
    // 0 and 2 taken, seats[1].si is 2. Look seats up by their si.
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
    // The presence of the key decides; its value is not read here.
    l.removed = HasServerField(data, "LFMM");
    return l;
}

PowerEmpty DecodePowerEmpty(const Json& data) {
    PowerEmpty p;
    p.si = ServerInt(data, "si");
    // A message that does not read is kept as a failed Field, so the seat still gets through.
    p.msg = TryRead([&] { return ServerMessageText(data, "msg"); });
    return p;
}

// The writers, key for key as the decoders above read them.

void PutPowerCounts(Json& out, const PowerCounts& p) {
    // Adds to an object the caller has already started and leaves its other keys alone.
    out["evenPower"] = p.even;
    out["oddPower"] = p.odd;
    out["highPower"] = p.high;
    out["lowPower"] = p.low;
}

Json EncodeData(const TurnStart& t) {
    Json seats = Json::array();
    for (const SeatState& s : t.seats) {
        Json e = {{"si", s.si},
                  {"score", s.score},
                  {"timeOutCount", s.timeOutCount.value_or(-1)},
                  {"currentTokenPosition", s.tokenPositions}};
        PutPowerCounts(e, s.powers);
        seats.push_back(std::move(e));
    }
    Json out = {
        {"si", t.si}, {"tt", t.turnSeconds}, {"diceValue", t.diceValue}, {"tb_data", seats}};
    // Written only when set, so a flag that was absent does not come back as false.
    if (t.thirdSix) out["IsTtsix"] = *t.thirdSix;
    if (t.sequenceIndex) out["sequenceIndex"] = *t.sequenceIndex;
    return out;
}

Json EncodeData(const RollResult& r) {
    return {{"si", r.si}, {"ak_si", r.activeSeat}, {"diceValue", r.diceValue}};
}

Json EncodeData(const MoveToken& m) {
    return {{"si", m.si}, {"kukari", m.token}, {"diceValue", m.diceValue}, {"score", m.score}};
}

Json EncodeData(const KillToken& k) {
    return {{"si", k.si}, {"kukari", k.token}, {"score", k.score}};
}

Json EncodeData(const TurnTimeOut& t) {
    return {{"si", t.si}, {"timeOutCount", t.timeOutCount}};
}

Json EncodeData(const PlayerLeft& l) {
    Json out = {{"si", l.si}};
    // Left out when false: writing the key with any value but null could read back as removed.
    if (l.removed) out["LFMM"] = true;
    return out;
}

Json EncodeData(const PowerEmpty& p) {
    Json out = {{"si", p.si}};
    if (p.msg.ok()) out["msg"] = *p.msg;
    return out;
}

}  // namespace client::messages
