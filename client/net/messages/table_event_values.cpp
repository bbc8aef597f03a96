/*
 * Reads integers from table payloads and refuses those outside the bounds of a table, naming the
 * key and the allowed range in the error. The value readers share one range check; the other
 * helpers test the shape of entries and arrays.
 */
#include "client/net/messages/table_event_values.h"

#include <fmt/format.h>

namespace client::table_events {

namespace {

// Both ends are allowed: for a seat the range is 0..3, so 3 passes and 4 throws.
int32_t InRange(const Json& obj, std::string_view key, int32_t lo, int32_t hi) {
    const int32_t v = ServerInt(obj, key);
    if (v < lo || v > hi)
        throw ServerValueError(fmt::format("\"{}\" {} is outside {}..{}", key, v, lo, hi));
    return v;
}

}  // namespace

int32_t SeatValue(const Json& obj, std::string_view key) {
    return InRange(obj, key, 0, kSeats - 1);
}

int32_t TokenIndexValue(const Json& obj, std::string_view key) {
    return InRange(obj, key, 0, kTokens - 1);
}

int32_t DiceValue(const Json& obj, std::string_view key, bool allowNone) {
    return InRange(obj, key, allowNone ? 0 : 1, 6);
}

int32_t TurnSecondsValue(const Json& obj, std::string_view key) {
    return InRange(obj, key, 0, kMaxTurnSeconds);
}

bool IsSeatEntry(const Json& entry) {
    return HasServerField(entry, "si");
}

const Json& ArrayField(const Json& obj, std::string_view key) {
    const Json& v = ServerField(obj, key);
    if (!v.is_array()) throw ServerValueError(fmt::format("\"{}\" is not an array", key));
    return v;
}

}  // namespace client::table_events
