/*
 * Decodes the progress of a group that wants to play again. The table id and the status are
 * required; the other keys are read when present and are not checked against the status. Unknown
 * status or state words throw, as does a negative timer, so a returned record holds only known
 * values there.
 */
#include "client/net/messages/play_again.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/table_event_values.h"

namespace client::messages {

namespace {

// The match is exact and case-sensitive, so a new server status needs both an enum value and a
// branch here, or its messages throw.
PlayAgainStatus::Status StatusOf(const std::string& s) {
    if (s == "waiting") return PlayAgainStatus::Status::Waiting;
    if (s == "refused") return PlayAgainStatus::Status::Refused;
    if (s == "started") return PlayAgainStatus::Status::Started;
    if (s == "ended") return PlayAgainStatus::Status::Ended;
    throw ServerValueError("\"status\" \"" + s + "\" is not a play-again status");
}

PlayAgainMember::State StateOf(const std::string& s) {
    if (s == "ready") return PlayAgainMember::State::Ready;
    if (s == "asked") return PlayAgainMember::State::Asked;
    if (s == "coins") return PlayAgainMember::State::Coins;
    throw ServerValueError("\"state\" \"" + s + "\" is not a member's state");
}

}  // namespace

PlayAgainStatus DecodePlayAgainStatus(const Json& data) {
    PlayAgainStatus p;
    p.tbid = ServerText(data, "tbid");
    p.status = StatusOf(ServerText(data, "status"));
    // Without the key the list stays empty, but one bad entry fails the whole message.
    if (HasServerField(data, "players"))
        for (const Json& entry : table_events::ArrayField(data, "players")) {
            PlayAgainMember m;
            m.si = table_events::SeatValue(entry, "si");
            m.name = ServerText(entry, "un");
            m.state = StateOf(ServerText(entry, "state"));
            p.players.push_back(std::move(m));
        }
    if (HasServerField(data, "Timer")) {
        const int32_t t = ServerInt(data, "Timer");
        // 0 passes and is stored, which differs from a timer left unset because the key was
        // absent.
        if (t < 0) throw ServerValueError("\"Timer\" " + std::to_string(t) + " is below 0");
        p.timer = t;
    }
    if (HasServerField(data, "reason")) p.reason = ServerText(data, "reason");
    if (HasServerField(data, "msg")) p.msg = ServerMessageText(data, "msg");
    if (HasServerField(data, "si")) p.si = table_events::SeatValue(data, "si");
    return p;
}

}  // namespace client::messages
