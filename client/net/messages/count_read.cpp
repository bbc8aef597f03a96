/*
 * Reads a number through ServerDouble and returns it as an integer only when it is finite, whole
 * and from 0 to 2^53, so 12.5 or -1 throws ServerValueError.
 */
#include "client/net/messages/count_read.h"

#include <cmath>
#include <string>

#include "client/core/value_error.h"

namespace client::messages {

int64_t ServerCount(const Json& obj, std::string_view key) {
    const double v = ServerDouble(obj, key);
    // 2^53: the last whole number a double holds exactly.
    if (!std::isfinite(v) || v < 0 || v != std::floor(v) || v > 9007199254740992.0)
        throw ServerValueError("key \"" + std::string(key) +
                               "\": not a count: " + ServerText(obj, key));
    return static_cast<int64_t>(v);
}

}  // namespace client::messages
