/*
 * Turns a loosely shaped error payload into a fixed struct, and that struct into one line of text.
 */
#include "client/net/dedor_custom_error.h"

namespace client {

DEDORCustomError DEDORCustomError::FromJson(const Json& payload) {
    DEDORCustomError e;
    if (!payload.is_object()) {
        // A bare string or number becomes the message itself; null leaves it empty.
        if (!payload.is_null()) e.message = ServerText(payload);
        return e;
    }
    if (auto m = payload.find("message"); m != payload.end()) e.message = ServerText(*m);
    if (auto d = payload.find("data"); d != payload.end() && d->is_object()) {
        DEDORErrorData data;
        if (auto c = d->find("code"); c != d->end()) {
            try {
                // A code that does not convert stays 0, and the content is still read.
                data.code = ServerInt(*c);
            } catch (const ServerValueError&) {
            }
        }
        if (auto c = d->find("content"); c != d->end()) data.content = ServerText(*c);
        e.data = data;
    }
    return e;
}

std::string DEDORCustomError::ToString() const {
    // Message "x" without data gives "[RIZICustomError x, , ]".
    return "[RIZICustomError " + message + ", " + (data ? std::to_string(data->code) : "") + ", " +
           (data ? data->content : "") + "]";
}

}  // namespace client
