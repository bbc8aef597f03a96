#include "client/net/messages/record_log.h"

#include "client/core/server_value.h"

namespace client::messages {

namespace {

void PutCounts(Json& out, const PowerCounts& p) {
    out["evenPower"] = p.even;
    out["oddPower"] = p.odd;
    out["highPower"] = p.high;
    out["lowPower"] = p.low;
}

Json Write(const TurnStart& t) {
    Json seats = Json::array();
    for (const SeatState& s : t.seats) {
        Json e = {{"si", s.si},
                  {"score", s.score},
                  {"timeOutCount", s.timeOutCount.value_or(-1)},
                  {"currentTokenPosition", s.tokenPositions}};
        PutCounts(e, s.powers);
        seats.push_back(std::move(e));
    }
    Json out = {
        {"si", t.si}, {"tt", t.turnSeconds}, {"diceValue", t.diceValue}, {"tb_data", seats}};
    if (t.thirdSix) out["IsTtsix"] = *t.thirdSix;
    if (t.sequenceIndex) out["sequenceIndex"] = *t.sequenceIndex;
    return out;
}

Json Write(const RollResult& r) {
    return {{"si", r.si}, {"ak_si", r.activeSeat}, {"diceValue", r.diceValue}};
}

Json Write(const MoveToken& m) {
    return {{"si", m.si}, {"kukari", m.token}, {"diceValue", m.diceValue}, {"score", m.score}};
}

Json Write(const KillToken& k) {
    return {{"si", k.si}, {"kukari", k.token}, {"score", k.score}};
}

Json Write(const TurnTimeOut& t) {
    return {{"si", t.si}, {"timeOutCount", t.timeOutCount}};
}

Json Write(const PlayerLeft& l) {
    Json out = {{"si", l.si}};
    if (l.removed) out["LFMM"] = true;
    return out;
}

Json Write(const PowerTable& p) {
    Json out = Json::object();
    PutCounts(out, p.powers);
    return out;
}

Json Write(const PowerEmpty& p) {
    Json out = {{"si", p.si}};
    if (p.msg.ok()) out["msg"] = *p.msg;
    return out;
}

template <typename R>
concept Written = requires(const R& r) {
    Write(r);
};

}  // namespace

std::string LogText(const ServerRecord& record) {
    return std::visit(
        [](const auto& r) -> std::string {
            if constexpr (Written<std::decay_t<decltype(r)>>)
                return Write(r).dump();
            else
                return "";
        },
        record);
}

}  // namespace client::messages
