/*
 * Turns the lobby payloads into their records, one function per event. Required keys are read
 * directly and a failure passes to the caller, while a message text may be missing without failing
 * the decode.
 */
#include "client/net/messages/lobby.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"

namespace client::messages {

BootList DecodeBootList(const Json& data) {
    BootList b;
    // One level that does not read fails the whole list, so a caller gets all levels or none.
    for (const Json& level : ServerField(data, "boot_amount")) {
        BootLevel l;
        l.id = ServerText(level, "_id");
        l.boot = ServerInt(level, "boot");
        l.twoPlayers = ServerInt(level, "twoPlayers");
        l.fourPayers = ServerInt(level, "fourPayers");
        b.levels.push_back(std::move(l));
    }
    return b;
}

ReferralCode DecodeReferralCode(const Json& data) {
    ReferralCode r;
    r.code = ServerText(data, "code");
    r.link = ServerText(data, "link");
    return r;
}

PrivateTableAlert DecodePrivateTableAlert(const Json& data) {
    PrivateTableAlert a;
    // TryRead catches the failure, so the alert still decodes and msg holds the reason.
    a.msg = TryRead([&] { return ServerMessageText(data, "msg"); });
    return a;
}

Maintenance DecodeMaintenance(const Json& data) {
    return Maintenance{ServerFlag(data, "flag")};
}

RateLimited DecodeRateLimited(const Json& data) {
    RateLimited r;
    if (HasServerField(data, "msg")) r.msg = ServerText(data, "msg");
    return r;
}

}  // namespace client::messages
