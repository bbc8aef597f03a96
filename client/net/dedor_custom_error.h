#pragma once

// The payload a connection error decodes into: a message and optional data {code, content}.

#include <optional>
#include <string>

#include "client/core/server_value.h"

namespace client {

struct DEDORErrorData {
    int code = 0;
    std::string content;
};

struct DEDORCustomError {
    std::string message;
    std::optional<DEDORErrorData> data;

    // From the Socket.IO client's error payload {"message": ..., "data": {...}}; anything that
    // does not fit leaves the field empty.
    static DEDORCustomError FromJson(const Json& payload);
    // "[RIZICustomError <message>, <code>, <content>]", the code empty without data.
    std::string ToString() const;
};

}  // namespace client
