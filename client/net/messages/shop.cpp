/*
 * Decodes the shop's messages with three degrees of strictness. The pack list keeps what it read
 * before a bad entry, the power counts and the coin balance are read directly, and a coin credit
 * reads further keys depending on its type and status.
 */
#include "client/net/messages/shop.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"
#include "client/net/messages/record_encode.h"

namespace client::messages {

namespace {

// A value that does not read throws before the pack is returned, so no half-filled pack reaches
// the list.
PowerPack DecodePowerPack(const Json& entry) {
    PowerPack p;
    p.id = ServerText(entry, "_id");
    p.packId = ServerText(entry, "packId");
    p.evenPower = ServerText(entry, "evenPower");
    p.oddPower = ServerText(entry, "oddPower");
    p.highPower = ServerText(entry, "highPower");
    p.lowPower = ServerText(entry, "lowPower");
    p.coins = ServerText(entry, "coins");
    return p;
}

}  // namespace

PowerPackList DecodePowerPackList(const Json& data) {
    PowerPackList list;
    list.isList = data.is_array();
    if (!list.isList) return list;
    // The shop fills its cells up to an entry that does not read.
    for (const Json& entry : data) {
        // With four entries of which the third does not read, packs holds two, stoppedAt holds the
        // reason, and the fourth is not looked at.
        try {
            list.packs.push_back(DecodePowerPack(entry));
        } catch (const ServerValueError& e) {
            list.stoppedAt = e.what();
            break;
        }
    }
    return list;
}

PowerTable DecodePowerTable(const Json& data) {
    return PowerTable{DecodePowerCounts(data)};
}

Json EncodeData(const PowerTable& p) {
    Json out = Json::object();
    PutPowerCounts(out, p.powers);
    return out;
}

CoinsChanged DecodeCoinsChanged(const Json& data) {
    return CoinsChanged{ServerDouble(data, "coins")};
}

CoinsCredit DecodeCoinsCredit(const Json& data) {
    CoinsCredit c;
    c.type = ServerText(data, "type");
    // Another type is returned with its other members at their defaults.
    if (c.type != "iap" && c.type != "ads") return c;
    if (c.type == "iap") c.purchaseId = ServerText(data, "purchaseId");
    c.status = ServerText(data, "status");
    if (c.status != "credited") c.reason = TryRead([&] { return ServerText(data, "reason"); });
    // The message is optional, so one that is not text is dropped without failing the credit. The
    // contains check must come first, as operator[] on a const Json needs the key to exist.
    if (data.contains("msg") && data["msg"].is_string()) c.msg = data["msg"].get<std::string>();
    // Entries that cannot be a position are skipped one by one: [0, -1, "x", 2] gives {0, 2}.
    if (c.type == "ads" && data.contains("bad") && data["bad"].is_array())
        for (const Json& i : data["bad"])
            if (i.is_number_integer() && i.get<int64_t>() >= 0) c.bad.push_back(i.get<size_t>());
    return c;
}

}  // namespace client::messages
