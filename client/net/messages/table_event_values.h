#pragma once

// Reading the table events' values: seats, token indexes and dice values are checked against the
// table's bounds so that a bad payload fails its handler instead of reaching past a list.

#include <cstdint>
#include <string_view>

#include "client/core/server_value.h"

namespace client::table_events {

constexpr int32_t kSeats = 4;   // panels of a table screen
constexpr int32_t kTokens = 4;  // tokens of a home

// A seat 0..3.
int32_t SeatValue(const Json& obj, std::string_view key);
// A server token index 0..3.
int32_t TokenIndexValue(const Json& obj, std::string_view key);
// A dice value; `allowNone` also accepts 0 (no roll yet, as in a turn start before any roll).
int32_t DiceValue(const Json& obj, std::string_view key, bool allowNone = false);

// A turn length in seconds, 0..kMaxTurnSeconds ("tt"); larger or negative values are refused.
constexpr int32_t kMaxTurnSeconds = 24 * 60 * 60;
int32_t TurnSecondsValue(const Json& obj, std::string_view key);

// Entries of a "players" / "tb_data" array that stand for a seat: objects that carry "si".
bool IsSeatEntry(const Json& entry);
// The array `key` of `obj`; throws when it is missing or not an array.
const Json& ArrayField(const Json& obj, std::string_view key);

}  // namespace client::table_events
