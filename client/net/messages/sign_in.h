#pragma once

// The sign-in's messages from the server: the sign-in reply ("SP") and the nonce a Google
// sign-in waits for ("GETNONCE").

#include <optional>
#include <string>

#include "client/net/messages/field.h"

namespace client::messages {

struct SignInReply {
    static constexpr const char* kEvent = "SP";
    // "err": the server refused the sign-in; nothing else is read but the "msg" shown for it.
    std::optional<std::string> refusal;
    Field<std::string> msg;
    std::string tbid;     // the running table the user still sits at; empty (or absent): none
    std::string id;       // "_id"
    std::string ult;      // the login type
    std::string name;     // "un"
    std::string picture;  // "pp"
    double coins = 0;
    std::string accountToken;  // "at", issued with a new account (empty: none)
    std::string notice;        // "notice": what to tell the player at this sign-in
    std::string gameType;      // of the table in "tbid" (read when there is one)
};

struct NonceReply {
    static constexpr const char* kEvent = "GETNONCE";
    std::string nonce;
};

}  // namespace client::messages
