/*
 * Decodes the sign-in reply and the nonce. A reply is either a refusal, which returns early with
 * its message, or an accepted sign-in whose values are read straight through.
 */
#include "client/net/messages/sign_in.h"

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"

namespace client::messages {

SignInReply DecodeSignInReply(const Json& data) {
    SignInReply r;
    if (HasServerField(data, "err")) {
        r.refusal = ServerText(data, "err");
        r.msg = TryRead([&] { return ServerMessageText(data, "msg"); });
        return r;
    }
    // Read whole before anything changes. "tbid" absent or null: no table.
    if (HasServerField(data, "tbid")) r.tbid = ServerText(data, "tbid");
    // Asked for only with a table, so a reply without one does not fail over a missing game type.
    if (!r.tbid.empty()) r.gameType = ServerText(data, "gameType");
    r.id = ServerText(data, "_id");
    r.ult = ServerText(data, "ult");
    r.name = ServerText(data, "un");
    r.picture = ServerText(data, "pp");
    r.coins = ServerDouble(data, "coins");
    if (HasServerField(data, "at")) r.accountToken = ServerText(data, "at");
    if (HasServerField(data, "notice")) r.notice = ServerText(data, "notice");
    return r;
}

NonceReply DecodeNonceReply(const Json& data) {
    return NonceReply{ServerText(data, "nonce")};
}

}  // namespace client::messages
