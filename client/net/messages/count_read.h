#pragma once

// A count of the new families (games, wins, coins, seconds): a whole number, not below zero, read
// like any other number (bare or inside a string).

#include <cstdint>
#include <string_view>

#include "client/core/server_value.h"

namespace client::messages {

int64_t ServerCount(const Json& obj, std::string_view key);

}  // namespace client::messages
